/*
 * Binds parameter keys to the record members they fill, and gathers the group tables into one list
 * that defaults, checks and reader share. Each key holds a raw pointer to its member, so the
 * records must outlive the list and an assignment through a key changes the record at once. The
 * fault functions walk the list in group order and return the message of the first failure, or an
 * empty string, leaving it to the caller to end the run. A mistake in the tables themselves, such
 * as an unknown group name or a default of the wrong type, ends it here through ORV_FAIL.
 */
#include "params/param_table.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "base/format.hpp"

namespace orv::params {

ParamKey key(const std::string& name, int& member, int def, const KeyText& text) {
  return ParamKey{NlVar{name, NlType::Integer, 0, {}, &member}, {def}, {}, text};
}
ParamKey key(const std::string& name, double& member, double def, const KeyText& text) {
  return ParamKey{NlVar{name, NlType::Real, 0, {}, &member}, {def}, {}, text};
}
ParamKey key(const std::string& name, bool& member, bool def, const KeyText& text) {
  return ParamKey{NlVar{name, NlType::Logical, 0, {}, &member}, {def}, {}, text};
}
ParamKey key(const std::string& name, std::string& member, int text_len, const std::string& def, const KeyText& text) {
  return ParamKey{NlVar{name, NlType::Text, text_len, {}, &member}, {def}, {}, text};
}

// Takes and returns the key by value, so calls can be nested around key(...); the innermost rule
// is appended first and is therefore the first one range_fault tests.
ParamKey ranged(ParamKey k, bool (*holds)(double v), const char* rule, const bool* only_if) {
  k.ranges.push_back(KeyRange{holds, rule, only_if});
  return k;
}

const std::vector<ParamGroup>& all_groups() {
  // Built once, on the first call. The order matters: read_groups takes element 0 as the switches
  // group and reads it ahead of the rest.
  static const std::vector<ParamGroup> groups = {
      group_switches(),  group_postprocessing(), group_geometry(),  group_refstate(), group_boundaries(),
      group_t_init(),    group_timein(),         group_viscosity(), group_grainsize(), group_iteration(),
      group_multi(),     group_ioin(),           group_compin(),    group_melt(),      group_atm_stuff(),
      group_phase(),     group_continents(),     group_tracersin(), group_plot()};
  return groups;
}

const ParamGroup& group_named(const std::string& name) {
  for (const ParamGroup& g : all_groups())
    if (g.name == name) return g;
  ORV_FAIL(local, "ERROR: no parameter group " + name);
}

namespace {

// "key" or "key(i,j)": the name of storage element e of a key, the first
// index fastest.
std::string element_name(const NlVar& var, std::size_t e) {
  std::string name = var.name;
  std::int64_t rest = static_cast<std::int64_t>(e);
  // Peels the offset apart like digits of a mixed base. With bounds (1:3,0:1) and e = 4, the first
  // index is 1 + 4 % 3 = 2, rest becomes 4 / 3 = 1, the second is 0 + 1 % 2 = 1, and the name ends
  // in "(2,1)".
  for (std::size_t d = 0; d < var.bounds.size(); ++d) {
    const Range& r = var.bounds[d];
    name += (d == 0 ? "(" : ",") + std::to_string(r.lo + rest % r.extent());
    rest /= r.extent();
  }
  if (!var.bounds.empty()) name += ")";
  return name;
}

// The first real element of any key but aspect_ratio (whose check has its
// own rule) for which bad(value) holds, as "ERROR: key = value" + why.
std::string real_key_fault(bool (*bad)(double), const char* why) {
  for (const ParamGroup& g : all_groups())
    for (const ParamKey& k : g.keys) {
      if (k.var.type != NlType::Real || k.var.name == "aspect_ratio") continue;
      const double* v = static_cast<const double*>(k.var.data);
      const std::size_t n = k.var.count();
      for (std::size_t e = 0; e < n; ++e)
        if (bad(v[e]))
          return "ERROR: " + element_name(k.var, e) + " = " + (std::isnan(v[e]) ? "NaN" : real_text(v[e])) + why;
    }
  return "";
}

}  // namespace

std::string nan_parameter_fault() {
  return real_key_fault([](double v) { return std::isnan(v); }, " is not a number");
}

std::string infinite_parameter_fault() {
  return real_key_fault([](double v) { return std::isinf(v); }, " is not finite");
}

std::string range_fault() {
  for (const ParamGroup& g : all_groups())
    for (const ParamKey& k : g.keys)
      for (const KeyRange& r : k.ranges) {
        // The switch is read through its pointer at this moment, so the check must run after the
        // parameter files have been read.
        if (r.only_if && !*r.only_if) continue;
        const bool integer = k.var.type == NlType::Integer;
        // Ranges belong to scalar integer or real keys: whatever is not an integer is read as a
        // double, and just the first element is looked at.
        const double v = integer ? *static_cast<const int*>(k.var.data) : *static_cast<const double*>(k.var.data);
        if (r.holds(v)) continue;
        const std::string value = integer ? std::to_string(*static_cast<const int*>(k.var.data)) : real_text(v);
        return "ERROR: " + k.var.name + " = " + value + r.rule;
      }
  return "";
}

std::vector<NlVar> group_vars(const ParamGroup& g) {
  std::vector<NlVar> vars;
  vars.reserve(g.keys.size());
  for (const ParamKey& k : g.keys) vars.push_back(k.var);
  return vars;
}

namespace {

template <class T>
T default_as(const DefaultValue& v, const ParamKey& k) {
  if (const T* p = std::get_if<T>(&v)) return *p;
  // A real key may have its default written as an integer, so 1 becomes 1.0. No other conversion
  // is made: 1.0 for an integer key ends the run.
  if constexpr (std::is_same_v<T, double>) {
    if (const int* p = std::get_if<int>(&v)) return static_cast<double>(*p);
  }
  ORV_FAIL(local, "ERROR: built-in default of key " + k.var.name + " has the wrong type");
}

template <class T>
void fill_defaults(const ParamKey& k, void* storage) {
  T* data = static_cast<T*>(storage);
  const std::size_t n = k.var.count();
  // A key of 6 elements takes either 1 default, repeated, or 6 in storage order; 2 would leave
  // elements without a value.
  if (k.defaults.size() != 1 && k.defaults.size() != n)
    ORV_FAIL(local, "ERROR: key " + k.var.name + " has " + std::to_string(k.defaults.size()) +
                " built-in defaults for " + std::to_string(n) + " elements");
  for (std::size_t e = 0; e < n; ++e) {
    T v = default_as<T>(k.defaults.size() == 1 ? k.defaults[0] : k.defaults[e], k);
    if constexpr (std::is_same_v<T, std::string>) {
      // Cutting comes before stripping blanks because the cut can expose one: "abc def" with
      // length 4 becomes "abc ", then "abc". A length of 0 means no limit.
      if (k.var.text_len > 0 && static_cast<int>(v.size()) > k.var.text_len) v.resize(k.var.text_len);
      while (!v.empty() && v.back() == ' ') v.pop_back();
    }
    data[e] = v;
  }
}

}  // namespace

// Storage is a parameter of its own, so the reference can format a default in a scratch buffer
// without touching the record.
void assign_default(const ParamKey& k, void* storage) {
  switch (k.var.type) {
    case NlType::Integer: fill_defaults<int>(k, storage); break;
    case NlType::Real: fill_defaults<double>(k, storage); break;
    case NlType::Logical: fill_defaults<bool>(k, storage); break;
    case NlType::Text: fill_defaults<std::string>(k, storage); break;
  }
}

// Overwrites whatever the records hold, so a call after reading would discard the values from the
// files.
void assign_defaults() {
  for (const ParamGroup& g : all_groups())
    for (const ParamKey& k : g.keys) assign_default(k, k.var.data);
}

}  // namespace orv::params
