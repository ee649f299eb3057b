#include "params/reference.hpp"

#include <memory>
#include <utility>

#include "base/namelist.hpp"
#include "base/unset.hpp"
#include "params/param_table.hpp"

namespace orv::params {

namespace {

const char* const kPreamble =
    "# Parameter reference\n"
    "\n"
    "Every key of the 19 groups of a parameter file, group by group in the\n"
    "order in which the run reads them. This file is written by the program\n"
    "`orvane_param_reference` from the key tables of the code, each key's row\n"
    "with its text in `src/params/group_<group>.cpp`; do not edit it by hand.\n"
    "After a change to a key or its text, write it again from the top of the\n"
    "repository:\n"
    "\n"
    "    build/orvane_param_reference docs/parameters.md\n"
    "\n"
    "(every build also writes it to `parameters.md` in the build folder, and\n"
    "the tests fail while the two differ).\n"
    "\n"
    "For each key: its type (with its bounds when it is an array), its\n"
    "built-in default as the parameter echo `<output stem>_parameters.dat`\n"
    "writes it (`T` and `F` for true and false, `n*value` for n equal\n"
    "elements), the range the run checks when it reads the file (other\n"
    "combinations are checked at start-up and named in the error or warning\n"
    "they cause), its unit in a dimensional and in a non-dimensional run, the\n"
    "switches without which it is not used, and what it sets. A group left\n"
    "out of the file, or given empty (`&postprocessing /`), keeps every\n"
    "default.\n";

const char* const kUnits =
    "## Units\n"
    "\n"
    "Switch `dimensional_units` (group `switches`, on by default) chooses how\n"
    "the values of the other keys are read.\n"
    "\n"
    "- **Dimensional run** (`dimensional_units = .true.`): lengths in metres,\n"
    "  temperatures in kelvin, viscosities in Pa s, stresses and pressures in\n"
    "  Pa, velocities in m/s, heat fluxes in W/m^2, internal heating in W/kg.\n"
    "  The material scales are set in group `refstate` (`tcond_dimensional`,\n"
    "  `dens_dimensional`, `expan_dimensional`, `cp_dimensional`,\n"
    "  `eta0`) and the mantle depth in group `geometry` (`d_dimensional`).\n"
    "  Times that a user gives are in years (`dt_write` and `finish_at_time`\n"
    "  of group `timein`) while the run's own time, in the time series\n"
    "  `_time.dat`, in the radial profiles and in the frames, is in seconds.\n"
    "- **Non-dimensional run** (`dimensional_units = .false.`): lengths are\n"
    "  fractions of the mantle depth, temperatures fractions of the\n"
    "  temperature scale, viscosities multiples of the reference viscosity,\n"
    "  times multiples of the thermal diffusion time (depth squared over\n"
    "  diffusivity), and the strength of convection is the Rayleigh number\n"
    "  `ra0` of group `refstate`. The material scales of group `refstate`\n"
    "  then only turn values into physical ones where a law needs them (the\n"
    "  solidus, the property tables, the core and atmosphere models).\n"
    "\n"
    "The defaults of many length, temperature and viscosity keys are\n"
    "non-dimensional values: a dimensional run (the default) that keeps them\n"
    "reads them in metres, kelvin or Pa s. Among them: `blthick` (0.1 m),\n"
    "`t0_init` (0.5 K) and `amp_t` of group `t_init`, `tref_surf` (0.64 K) of\n"
    "group `refstate`, `eta0` (1 Pa s), `eta_min` and `eta_max` (1e5 Pa s caps\n"
    "every viscosity) of group `viscosity`, `latent_heat` (1 J/kg) and\n"
    "`d_erupt_earth` (1 m) of group `melt`, `d_crust`, `d_primordial` and\n"
    "`d_archean` (0.1 m) of group `tracersin`, `cont_radius` (0.1 m) and\n"
    "`cont_startpos` (0.5 m) of group `continents` in a box. Set every key\n"
    "whose unit below is physical and that the run uses. Counts, switches,\n"
    "ratios and choices have the unit \"none\" in both kinds of run.\n"
    "\n"
    "At start-up a dimensional run prints a WARNING line for each length,\n"
    "temperature and viscosity key it uses that holds such a value: a length\n"
    "below 0.01 % of the mantle depth (289 m of the default depth; `r_cmb`\n"
    "below 1 %), a temperature below 10 K, a viscosity below 1e10 Pa s. A\n"
    "non-dimensional run prints one for a length above 100 depths and a\n"
    "temperature above 10 temperature scales (`topt_val` 300 left in). Keys\n"
    "of other units (`latent_heat`) and `d_crust` are not checked.\n";

std::string type_text(const NlVar& v) {
  std::string t;
  switch (v.type) {
    case NlType::Integer:
      t = "integer";
      break;
    case NlType::Real:
      t = "real";
      break;
    case NlType::Logical:
      t = "logical";
      break;
    case NlType::Text:
      t = v.text_len > 0 ? "text(" + std::to_string(v.text_len) + ")" : "text";
      break;
  }
  if (!v.bounds.empty()) {
    t += "(";
    for (std::size_t d = 0; d < v.bounds.size(); ++d)
      t += (d ? "," : "") + std::to_string(v.bounds[d].lo) + ":" + std::to_string(v.bounds[d].hi);
    t += ")";
  }
  return t;
}

// The key's built-in default in the echo's form, texts without their
// padding blanks.
std::string default_text(const ParamKey& k) {
  const std::size_t n = k.var.count();
  NlVar v = k.var;
  std::vector<int> ints;
  std::vector<double> reals;
  std::unique_ptr<bool[]> logicals;
  std::vector<std::string> texts;
  switch (v.type) {
    case NlType::Integer:
      ints.resize(n);
      v.data = ints.data();
      break;
    case NlType::Real:
      reals.resize(n);
      v.data = reals.data();
      break;
    case NlType::Logical:
      logicals = std::make_unique<bool[]>(n);
      v.data = logicals.get();
      break;
    case NlType::Text:
      texts.resize(n);
      v.data = texts.data();
      break;
  }
  assign_default(k, v.data);
  v.text_len = 0;
  std::string out;
  for (const std::string& item : namelist_items(v)) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// The default cell: the echo's form, and a note where it is the value that
// stands for "not set".
std::string default_cell(const ParamKey& k) {
  const std::string text = default_text(k);
  double unset_value = unset_real;
  const std::string unset = namelist_items(NlVar{"", NlType::Real, 0, {}, &unset_value})[0];
  return "`" + text + "`" + (text.find(unset) != std::string::npos ? " (unset)" : "");
}

// The name of the logical key whose member is `flag`.
std::string switch_named_by(const bool* flag) {
  for (const ParamGroup& g : all_groups())
    for (const ParamKey& k : g.keys)
      if (k.var.type == NlType::Logical && k.var.data == flag) return k.var.name;
  return "";
}

std::string range_text(const ParamKey& k) {
  std::string out;
  for (const KeyRange& r : k.ranges) {
    std::string rule = r.rule;
    while (!rule.empty() && (rule.front() == ' ' || rule.front() == ':')) rule.erase(0, 1);
    if (r.only_if) {
      const std::string name = switch_named_by(r.only_if);
      if (!name.empty()) rule += " (when `" + name + "` is on)";
    }
    out += (out.empty() ? "" : "; ") + rule;
  }
  return out;
}

// A cell of a Markdown table: no line breaks, bars escaped.
std::string cell(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  return out;
}

std::string code(const std::string& s) { return s.empty() ? "" : "`" + s + "`"; }

// A field of a key's text; a missing one is written as an empty cell.
std::string text_of(const char* field) { return field ? field : ""; }

}  // namespace

void write_parameter_reference(std::ostream& out) {
  out << kPreamble << '\n';
  out << "Groups:";
  const auto& groups = all_groups();
  for (std::size_t i = 0; i < groups.size(); ++i)
    out << (i ? ", " : " ") << "[" << groups[i].name << "](#" << groups[i].name << ")";
  out << ".\n\n" << kUnits;
  for (const ParamGroup& g : groups) {
    out << "\n## " << g.name << "\n\n" << g.intro << "\n\n";
    out << "| Key | Meaning | Type | Default | Checked range | Unit, dimensional | Unit, non-dimensional | Needs |\n";
    out << "|---|---|---|---|---|---|---|---|\n";
    for (const ParamKey& k : g.keys) {
      const KeyText& t = k.text;
      out << "| " << code(k.var.name) << " | " << cell(text_of(t.meaning)) << " | " << type_text(k.var) << " | "
          << cell(default_cell(k)) << " | " << cell(range_text(k)) << " | " << cell(text_of(t.unit_dim)) << " | "
          << cell(text_of(t.unit_nondim)) << " | " << cell(text_of(t.needs)) << " |\n";
    }
  }
}

std::vector<std::string> key_text_faults() {
  std::vector<std::string> faults;
  for (const ParamGroup& g : all_groups()) {
    if (g.intro.empty()) faults.push_back(g.name + ": no introduction");
    for (const ParamKey& k : g.keys) {
      const KeyText& t = k.text;
      for (const auto& [field, text] :
           {std::pair{"meaning", t.meaning}, {"dimensional unit", t.unit_dim}, {"non-dimensional unit", t.unit_nondim}})
        if (text == nullptr || *text == '\0') faults.push_back(g.name + ": " + k.var.name + " has no " + field);
      if (t.needs == nullptr) faults.push_back(g.name + ": " + k.var.name + " has no needs entry");
    }
  }
  return faults;
}

}  // namespace orv::params
