// Declaration of the parameter keys: each group is one table of keys, each
// key with its name, type, shape, built-in default, the record member it
// fills and its text for the parameter reference. The reader, the defaults,
// the echo and the reference (docs/parameters.md) all work from these tables.
#pragma once

#include <cmath>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/namelist.hpp"
#include "state/settings_writer.hpp"

namespace orv::params {

using DefaultValue = std::variant<int, double, bool, std::string>;

// A rule for the values of a scalar integer or real key, checked once after
// reading (range_fault): a value for which `holds` is false ends the run
// with "ERROR: <key> = <value><rule>". `only_if`, when given, is the switch
// without which the key is not used and the rule does not apply.
struct KeyRange {
  bool (*holds)(double v) = nullptr;
  const char* rule = "";
  const bool* only_if = nullptr;
};

// Ranges that several keys share.
inline bool positive(double v) { return v > 0; }
inline bool positive_finite(double v) { return v > 0 && std::isfinite(v); }
inline bool zero_or_positive_finite(double v) { return v >= 0 && std::isfinite(v); }
inline bool not_negative(double v) { return !(v < 0); }
inline bool at_least_one(double v) { return v >= 1; }
inline bool fraction(double v) { return v >= 0 && v <= 1; }

// What a key means, for the parameter reference: every field is written as
// it stands into the key's row of docs/parameters.md.
struct KeyText {
  const char* meaning;      // one line, in plain words
  const char* unit_dim;     // unit in a dimensional run ("none" for a pure number or a switch)
  const char* unit_nondim;  // unit in a non-dimensional run ("none", or the scale it is a fraction of)
  const char* needs;        // switches or values without which the key is not used ("" when always used)
};

struct ParamKey {
  NlVar var;
  // One value fills every element; otherwise one value per element in storage order.
  std::vector<DefaultValue> defaults;
  std::vector<KeyRange> ranges;  // checked in order; the first that fails is reported
  KeyText text{};
};

// The key k with one more rule for its values.
ParamKey ranged(ParamKey k, bool (*holds)(double v), const char* rule, const bool* only_if = nullptr);

struct ParamGroup {
  std::string name;            // group name, lower case
  std::string intro;           // a short paragraph on what the group sets, for the reference
  std::vector<ParamKey> keys;  // in the order of registration and echo
};

// Helpers that build a key bound to a record member; the text comes last.
ParamKey key(const std::string& name, int& member, int def, const KeyText& text);
ParamKey key(const std::string& name, double& member, double def, const KeyText& text);
ParamKey key(const std::string& name, bool& member, bool def, const KeyText& text);
ParamKey key(const std::string& name, std::string& member, int text_len, const std::string& def, const KeyText& text);
// Array members (FArray of int, double, bool or std::string), one fill value
// or one value per element in storage order; text arrays give the length of
// their elements before the text.
template <class T, int R>
ParamKey key(const std::string& name, FArray<T, R>& member, std::vector<DefaultValue> defs, int text_len,
             const KeyText& text) {
  ParamKey k;
  k.var.name = name;
  if constexpr (std::is_same_v<T, int>) k.var.type = NlType::Integer;
  else if constexpr (std::is_same_v<T, double>) k.var.type = NlType::Real;
  else if constexpr (std::is_same_v<T, bool>) k.var.type = NlType::Logical;
  else {
    static_assert(std::is_same_v<T, std::string>, "key arrays hold int, double, bool or text");
    k.var.type = NlType::Text;
  }
  k.var.text_len = text_len;
  for (int d = 1; d <= R; ++d) k.var.bounds.push_back(member.range(d));
  k.var.data = member.data();
  k.defaults = std::move(defs);
  k.text = text;
  return k;
}
template <class T, int R>
ParamKey key(const std::string& name, FArray<T, R>& member, std::vector<DefaultValue> defs, const KeyText& text) {
  return key(name, member, std::move(defs), 0, text);
}

// One function per group builds its table (group_<name>.cpp).
ParamGroup group_switches();
ParamGroup group_postprocessing();
ParamGroup group_geometry();
ParamGroup group_refstate();
ParamGroup group_boundaries();
ParamGroup group_t_init();
ParamGroup group_timein();
ParamGroup group_viscosity();
ParamGroup group_grainsize();
ParamGroup group_iteration();
ParamGroup group_multi();
ParamGroup group_ioin();
ParamGroup group_compin();
ParamGroup group_melt();
ParamGroup group_atm_stuff();
ParamGroup group_phase();
ParamGroup group_continents();
ParamGroup group_tracersin();
ParamGroup group_plot();

// The 19 groups in reading order (switches ... plot).
const std::vector<ParamGroup>& all_groups();

// The group of that name (lower case); an unknown name is a fault of the
// program and ends the run.
const ParamGroup& group_named(const std::string& name);

// The key descriptors of a group, as the namelist reader and writer take them.
std::vector<NlVar> group_vars(const ParamGroup& g);

// Writes the built-in default of key k into `storage`, which holds as many
// elements of the key's type (int, double, bool, std::string) as the key has.
void assign_default(const ParamKey& k, void* storage);

// Assigns the built-in default of every key of every group.
void assign_defaults();

// The message that ends the run when a real key of any group holds NaN
// ("ERROR: key = NaN is not a number", the element's indices after an array
// key's name); empty when every real value is a number. NaN is no setting
// of any key (it would only pass every comparison unseen), except
// aspect_ratio, whose check has its own rule for it.
std::string nan_parameter_fault();

// The same for a real key that holds an infinity ("ERROR: key = inf is not
// finite"): no key takes one as a setting.
std::string infinite_parameter_fault();

// The message that ends the run when a key holds a value outside its
// declared range (the first such key in group order); empty when every
// value lies in its range.
std::string range_fault();

}  // namespace orv::params
