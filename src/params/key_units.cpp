#include "params/key_units.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

enum class Unit { length, temperature, viscosity };

// One value of a key as the run uses it: the key's name (with the indices
// of an array element) and the value.
struct Element {
  std::string name;
  double value;
};
using Elements = std::vector<Element>;

// A key of the table: its group, its unit, and the elements that the run
// uses (none when the run does not use the key). A length of a dimensional
// run below `min_of_depth` times the domain depth is taken for a
// non-dimensional value: the non-dimensional defaults of the lengths are
// 0.1 to 1 (fractions of the depth), 1e-4 of the Earth's mantle depth is
// 289 m, and a thin boundary layer, crust or eruption depth in metres lies
// well above that. The core radius keeps its older, stricter rule.
struct UnitKey {
  const char* group;
  Unit unit;
  Elements (*used)();
  double min_of_depth = 1e-4;
};

Elements one(const char* name, double v, bool used = true) {
  if (!used) return {};
  return {{name, v}};
}

// The transitions of the phase systems that the run uses.
Elements phase_elements(const char* name, const FArray<double, 2>& a) {
  Elements e;
  if (!control.phase_changes || refstat.perplex_properties) return e;
  const phase_change_t& p = phase_change;
  for (int s = 1; s <= p.nphase_systems && s <= 8; ++s)
    for (int j = 1; j <= p.nphase(s) && j <= 4; ++j)
      e.push_back({std::string(name) + "(" + std::to_string(j) + "," + std::to_string(s) + ")", a(j, s)});
  return e;
}

// The elements of continents 1 to ncont of a continent array: one value per
// continent, or the two horizontal coordinates of each.
Elements continent_elements(const char* name, const FArray<double, 1>& a) {
  Elements e;
  for (int i = 1; i <= contstuff.ncont && i <= 16; ++i)
    e.push_back({std::string(name) + "(" + std::to_string(i) + ")", a(i)});
  return e;
}
Elements continent_elements(const char* name, const FArray<double, 2>& a) {
  Elements e;
  for (int i = 1; i <= contstuff.ncont && i <= 16; ++i)
    for (int k = 1; k <= 2; ++k)
      e.push_back({std::string(name) + "(" + std::to_string(k) + "," + std::to_string(i) + ")", a(k, i)});
  return e;
}

// Continents on tracers: cont_tracers with the tracer placement that makes
// them (the polygons of 'Earth' continents bring their own outlines).
bool tracer_continents() { return control.cont_tracers && tracerstuff.imode_tra.starts_with("continents"); }
bool earth_continents() { return contstuff.imode_cont.starts_with("Earth"); }
// The continent outlines are lengths only in a box (angles otherwise). Their
// sizes are used by every box continent not drawn from polygons, their start
// positions only where tracer continents are placed by hand.
bool box_continents_used(bool placed) {
  const bool tracer_sized = tracer_continents() && !earth_continents() &&
                            (!placed || trimmed(contstuff.distribution_mode) == "manual");
  return control.cartesian && (control.cont_rafts || tracer_sized || tracerstuff.continental_crust);
}

// The reference temperature and depth of the viscosity laws: laws 1 to 5
// use them only through an activation energy or volume (without either the
// viscosity is eta0 throughout); law 6 takes the temperature and law 7 the
// depth whatever those are.
bool activated_law() {
  const viscostuff_t& v = viscostuff;
  if (v.ietalaw < 1 || v.ietalaw > 5) return false;
  for (std::size_t i = 0; i < v.e_eta.size(); ++i)
    if (v.e_eta.data()[i] != 0 || v.v_eta.data()[i] != 0) return true;
  return false;
}
bool uses_t0_eta() { return viscostuff.ietalaw == 6 || activated_law(); }
bool uses_d0_eta() { return viscostuff.ietalaw == 7 || activated_law(); }

// Every key whose unit is physical and whose value a run of the other unit
// system would take without complaint. The defaults of most are
// non-dimensional (a dimensional run that leaves them is the usual fault);
// topt_val, dp0 and tp0 default to kelvin and metres (the fault of a
// non-dimensional run).
const std::vector<UnitKey>& unit_keys() {
  static const std::vector<UnitKey> table = {
      {"geometry", Unit::length,
       [] { return one("r_cmb", grid.r_cmb, control.spherical || control.cylindrical); }, 0.01},
      {"refstate", Unit::temperature, [] { return one("tref_surf", refstat.tref_surf); }},
      {"boundaries", Unit::temperature, [] { return one("topt_val", bcs.topt_val); }},
      // 0 at an isothermal bottom asks the reference state for the bottom
      // temperature; a zero-flux bottom takes no temperature.
      {"boundaries", Unit::temperature,
       [] { return one("bott_val", bcs.bott_val, bcs.bott_val != 0 && !bcs.bott_mode.starts_with("flux")); }},
      {"boundaries", Unit::length,
       [] { return one("air_thickness", bcs.air_thickness, bcs.air_layer || bcs.free_surface_duretz); }},
      {"t_init", Unit::length, [] { return one("blthick", init.blthick); }},
      {"t_init", Unit::temperature, [] { return one("t0_init", init.t0_init); }},
      {"viscosity", Unit::viscosity, [] { return one("eta0", viscostuff.eta0); }},
      {"viscosity", Unit::temperature, [] { return one("t0_eta", viscostuff.t0_eta, uses_t0_eta()); }},
      {"viscosity", Unit::length, [] { return one("d0_eta", viscostuff.d0_eta, uses_d0_eta()); }},
      {"viscosity", Unit::viscosity, [] { return one("eta_max", viscostuff.eta_max); }},
      {"viscosity", Unit::viscosity, [] { return one("eta_min", viscostuff.eta_min); }},
      {"viscosity", Unit::viscosity, [] { return one("weak_eta", viscostuff.weak_eta, viscostuff.weak_line); }},
      {"viscosity", Unit::length, [] { return one("weak_dz", viscostuff.weak_dz, viscostuff.weak_line); }},
      {"viscosity", Unit::viscosity,
       [] { return one("strong_eta", viscostuff.strong_eta, viscostuff.strong_cont_rafts && control.cont_rafts); }},
      {"viscosity", Unit::length,
       [] { return one("strong_dz", viscostuff.strong_dz, viscostuff.strong_cont_rafts && control.cont_rafts); }},
      {"viscosity", Unit::viscosity,
       [] { return one("eta_air", viscostuff.eta_air, bcs.air_layer && !bcs.free_surface_duretz); }},
      {"refstate", Unit::length,
       [] { return one("topregion_z", refstat.topregion_z, refstat.topregion_adiabatic); }},
      {"melt", Unit::length,
       [] {
         return one("d_erupt_earth", meltstuff.d_erupt_earth,
                    control.melting && (meltstuff.eruption || meltstuff.intrusion));
       }},
      {"phase", Unit::length, [] { return phase_elements("dp0", phase_change.dp0); }},
      {"phase", Unit::temperature, [] { return phase_elements("tp0", phase_change.tp0); }},
      {"continents", Unit::length,
       [] { return box_continents_used(false) ? continent_elements("cont_radius", contstuff.cont_radius) : Elements{}; }},
      {"continents", Unit::length,
       [] {
         return box_continents_used(true) ? continent_elements("cont_startpos", contstuff.cont_startpos) : Elements{};
       }},
      {"tracersin", Unit::length,
       [] { return one("d_primordial", tracerstuff.d_primordial, control.tracers && tracerstuff.primordial_layer); }},
      {"tracersin", Unit::length, [] { return one("d_archean", tracerstuff.d_archean, tracer_continents()); }},
      {"tracersin", Unit::length,
       [] {
         return one("d_proterozoic", tracerstuff.d_proterozoic,
                    tracer_continents() && (contstuff.proterozoic_belts || contstuff.proterozoic_sutures));
       }},
      {"tracersin", Unit::length,
       [] {
         return one("d_phanerozoic", tracerstuff.d_phanerozoic,
                    tracer_continents() && (contstuff.phanerozoic_belts || contstuff.phanerozoic_sutures));
       }},
  };
  return table;
}

// Plausible values. A dimensional length below its share of the domain
// depth (see UnitKey), a temperature below 10 K and a viscosity below
// 1e10 Pa.s are the
// non-dimensional values (fractions of the depth, of the temperature scale,
// of the reference viscosity) left in a dimensional run; a non-dimensional
// length above 100 domain depths or a temperature above 10 temperature
// scales is a value in metres or kelvin. A non-dimensional run sets its
// reference viscosity to 1 and takes any cut-off as a multiple of it: no
// viscosity is refused there.
constexpr double kMinKelvin = 10;
constexpr double kMinPascalSeconds = 1e10;
constexpr double kMaxDepths = 100;
constexpr double kMaxTemperatureScales = 10;

std::string dimensional_warning(const UnitKey& k, const Element& e) {
  const std::string v = real_text(e.value);
  std::string below, unit, words;
  switch (k.unit) {
    case Unit::length:
      if (!(std::abs(e.value) > 0 && std::abs(e.value) < k.min_of_depth * grid.domain_depth)) return {};
      below = real_text(100 * k.min_of_depth) + " % of the domain depth " + real_text(grid.domain_depth) + " m";
      unit = "m";
      words = "metres";
      break;
    case Unit::temperature:
      if (!(e.value < kMinKelvin)) return {};
      below = real_text(kMinKelvin) + " K";
      unit = "K";
      words = "kelvin";
      break;
    case Unit::viscosity:
      if (!(e.value < kMinPascalSeconds)) return {};
      below = real_text(kMinPascalSeconds) + " Pa.s";
      unit = "Pa.s";
      words = "Pa.s";
      break;
  }
  return "WARNING: " + e.name + " = " + v + " " + unit + " is below " + below + ": in a dimensional run " + e.name +
         " is in " + words + "; give it in " + words + " (group " + k.group +
         ") or set dimensional_units = .false. (group switches)";
}

std::string non_dimensional_warning(const UnitKey& k, const Element& e) {
  std::string above, scale;
  switch (k.unit) {
    case Unit::length:
      if (!(std::abs(e.value) > kMaxDepths)) return {};
      above = real_text(kMaxDepths) + " domain depths";
      scale = "the domain depth";
      break;
    case Unit::temperature:
      if (!(std::abs(e.value) > kMaxTemperatureScales)) return {};
      above = real_text(kMaxTemperatureScales) + " temperature scales";
      scale = "the temperature scale deltat_dimensional (" + real_text(refstat.deltat_dimensional) + " K)";
      break;
    case Unit::viscosity: return {};
  }
  return "WARNING: " + e.name + " = " + real_text(e.value) + " is above " + above + ": in a non-dimensional run " +
         e.name + " is in units of " + scale + "; give it in those units (group " + k.group +
         ") or set dimensional_units = .true. (group switches)";
}

}  // namespace

std::vector<std::string> key_unit_warnings() {
  std::vector<std::string> lines;
  for (const UnitKey& k : unit_keys())
    for (const Element& e : k.used()) {
      const std::string line = control.dimensional_units ? dimensional_warning(k, e) : non_dimensional_warning(k, e);
      // One line per key: the first element out of range names it.
      if (!line.empty()) {
        lines.push_back(line);
        break;
      }
    }
  return lines;
}

void check_key_units() {
  for (const std::string& line : key_unit_warnings()) console::line(console::always, line);
}

}  // namespace orv
