/*
 * Turns a depth into a melting temperature. tsolidus and tliquidus first scale the depth to an
 * Earth-equivalent one in km; tsolidus then takes a pressure from the caller or from
 * prem_pressure, where the chosen law needs one, and picks a fitted curve by the trimmed
 * solidus_function key. tsolidus_adjust stands apart: its composition shift is returned for the
 * caller to add. The results depend on the scales in refstat, so check_refstate has to fix those
 * before the first call.
 */
#include "material/solidus.hpp"

#include <cmath>
#include <string>

#include "base/text.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Earth-equivalent depth in km of depth d below the top of the domain.
double earth_depth_km(double d) {
  // check_refstate moves the gravity to grav0 and sets g_dimensional to 1 in a dimensional run, so
  // each branch must read its own field. With grav0 = 3.72 and no offset, d = 1.0e6 m gives 1.0e6
  // * 3.72 / 9.81 / 1000, about 379 km.
  if (control.dimensional_units) return (d + grid.d_dim_top) * (refstat.grav0 / 9.81) / 1000.0;
  return (grid.d_dimensional * d + grid.d_dim_top) * (refstat.g_dimensional / 9.81) / 1000.0;
}

}  // namespace

double prem_pressure(double x, bool mantleonly) {
  const double d = x;
  const double r = 6371.0 - d;
  if (mantleonly && r < 3480.0) ORV_GABORT("prem_pressure", "PREM mantle depth/pressure exceeded in mantle-only mode!");
  // At a radius shared by two ranges the earlier line wins. A depth of 100 km has r = 6271 and
  // gives -0.213082 + 3.32782, about 3.11 GPa; a negative depth matches no range and aborts.
  if (r >= 0 && r <= 1221.5) return -575.170316 + 0.29421732 * d - 2.30448727e-5 * d * d;
  if (r >= 1221.5 && r < 3480) return -293.862745 + 0.183037581 * d - 1.202957e-5 * d * d;
  if (r >= 3480 && r <= 3630) return -33.49617 + 0.05853999 * d;
  if (r >= 3630 && r <= 5600) return -3.56294332 + 0.0390269653 * d + 3.11829162e-6 * d * d;
  if (r >= 5600 && r <= 5701) return -5.758207 + 0.04415793 * d;
  if (r >= 5701 && r <= 5771) return -2.875294 + 0.03985716 * d;
  if (r >= 5771 && r <= 5971) return -2.056346 + 0.03845555 * d;
  if (r >= 5971 && r <= 6151) return -0.5319232 + 0.03467901 * d;
  if (r >= 6151 && r <= 6346.6) return -0.213082 + 0.0332782 * d;
  if (r >= 6346.6 && r <= 6371) return d * 1000.0 * 25480.0 / 1e9;
  ORV_GABORT("prem_pressure", fformat("(a,f7.1,a)", "depth out of range:", d, " km"));
}

double cmas_tsolidus(double p) {
  if (p < 23.5) return 1477.54 + 139.391 * p - 7.7545 * p * p + 0.160258 * p * p * p;
  // The offset joins the two parts: at 23.5 GPa the cubic gives about 2550.6 K and the extended
  // Hirschmann curve 2411.4 K, which is 139.2 K less.
  return hirschmannx_tsolidus(p) + 139.2162;
}

double herzberg_tsolidus(double p) {
  if (p < 2.7) return 1375.15 + 132.0 * p;
  return 1359.15 - 5.7 * p + 390.0 * std::log(p);
}

double herzberg_tsolidus_pwelk(double p) {
  static constexpr double a[] = {1416.19342,     58.2946423,     52.3439318,      -16.3201032,  2.29886314,
                                 -0.180865486,   0.00815679773,  -0.000197104325, 1.97908526e-6};
  double t = 0;
  for (int i = 8; i >= 0; --i) t = t * p + a[i];
  return t;
}

double boehler_tsolidus(double p) {
  if (p > 140.0) ORV_GABORT("Boehler_Tsolidus", fformat("(a,f6.1,a)", "p range of calibration exceeded at ", p, " GPa"));
  return 1254.87477 + p * (84.5230847 + p * (-1.19746955 + p * (0.00862901654 - 2.32472022e-5 * p)));
}

double hirschmann_tsolidus(double p) {
  if (p < 10) return 1393.811 + 132.899 * p - 5.104 * p * p;
  // Continues along the tangent at 10 GPa, where the parabola has the value 2212.401 and the slope
  // 132.899 - 2 * 5.104 * 10 = 30.819.
  if (p < 14) return 2212.401 + 30.819 * (p - 10);
  ORV_GABORT("Hirschmann_Tsolidus", "Hirschmann (2000) solidus should not be extrapolated far beyond 10 GPa");
}

double hirschmannx_tsolidus(double p) {
  if (p < 10) return 1358.81061 + 132.899012 * p - 5.1404654 * p * p;
  if (p < 23.5) return 2173.15 + 32.39 * (p - 10) - 1.092 * (p - 10) * (p - 10);
  if (p <= 150) return -1647.15020384 - 5.85124635 * p + 1329.1263647 * std::log(p);
  ORV_GABORT("HirschmannX_Tsolidus", "Modified and extended Hirschmann solidus should not be extrapolated beyond 150 GPa");
}

double mars_tsolidus(double p) {
  if (p < 23) return 1340.38 + 130.33 * p - 6.37695 * p * p + 0.118912 * p * p * p;
  if (p < 30) return 975 + 62.5 * p;
  ORV_GABORT("Mars_Tsolidus", "Martian solidus should not be extrapolated far beyond 25 GPa");
}

double chondrite_tsolidus(double p) {
  if (p < 27.5) return 1337.159 * std::pow(p + 0.9717, 0.1663);
  if (p <= 150) return 520.735 * std::pow(p + 9.6535, 0.4155);
  ORV_GABORT("Chondrite_Tsolidus", "Chondrite solidus should not be extrapolated beyond 150 GPa");
}

double simple_solidus(double dd) {
  double t;
  // With suppress_asth the shallow part keeps only its straight line: a depth of 200 km gives 2050
  // + 0.62 * 200 = 2174 K before the division.
  if (dd > 2900)
    t = 4584 + 0.45 * dd + 3000 * (erfnr(dd / 8000) - 1);
  else if (dd > 660)
    t = 2760 + 0.45 * dd + 1700 * (erfnr(dd / 1000) - 1);
  else if (meltstuff.suppress_asth)
    t = 2050 + 0.62 * dd;
  else
    t = 2050 + 0.62 * dd + 660 * (erfnr(dd / 220) - 1);
  return t / refstat.deltat_dimensional;
}

double simple_liquidus(double dd) {
  double t;
  if (dd > 2900)
    t = 5150 + 0.58 * dd + 3750 * (erfnr(dd / 8000) - 1);
  else if (dd > 660)
    t = 2870 + 0.58 * dd + 2800 * (erfnr(dd / 800) - 1);
  else
    t = 2170 + 0.6 * dd + 200 * (erfnr(dd / 220) - 1);
  return t / refstat.deltat_dimensional;
}

double tsolidus(double d, std::optional<double> p_in) {
  const meltstuff_t& m = meltstuff;
  const refstat_t& r = refstat;
  const std::string key = trimmed(m.solidus_function);
  const double d_dim = earth_depth_km(d);
  double p_dim = 0;
  // The caller's pressure counts only when p_dependent_solidus is on; otherwise p_in is ignored.
  if (m.p_dependent_solidus && p_in) {
    if (control.dimensional_units)
      p_dim = *p_in / 1e9;
    else
      p_dim = r.drho_thermal / r.ra0 * *p_in * r.dens_dimensional * r.g_dimensional * grid.d_dimensional / 1e9;
  } else if (m.p_dependent_solidus || (key != "linear" && key != "simple")) {
    // Mantle-only mode aborts for an Earth-equivalent depth beyond 2891 km. "linear" and "simple"
    // without pressure dependence stay out of this branch and so are free of that limit.
    p_dim = prem_pressure(d_dim, true);
  }
  if (key == "CMAS") return cmas_tsolidus(p_dim);
  if (key == "Herzberg_Boehler")
    return (p_dim < 23.8 ? herzberg_tsolidus(p_dim) : boehler_tsolidus(p_dim)) / r.deltat_dimensional;
  if (key == "Hirschmann") return hirschmann_tsolidus(p_dim);
  if (key == "Mars") return mars_tsolidus(p_dim);
  if (key == "chondritic") return chondrite_tsolidus(p_dim);
  if (key == "linear") return m.tsol0 + m.dtsol_dz * (m.p_dependent_solidus ? p_dim : d);
  if (key == "modHirschmannX") return hirschmannx_tsolidus(p_dim);
  if (key == "simple") return simple_solidus(d_dim);
  if (key == "pwelk")
    return (p_dim < 23.8 ? herzberg_tsolidus_pwelk(p_dim) : boehler_tsolidus(p_dim)) / r.deltat_dimensional;
  ORV_GABORT("Tsolidus", "unknown solidus_function " + key);
}

double tliquidus(double d) { return simple_liquidus(earth_depth_km(d)); }

double tsolidus_adjust(std::span<const double> c) {
  const meltstuff_t& m = meltstuff;
  if (!m.c_dependent_solidus) return 0;
  // Field numbers count from 1; 0 or a number beyond the end of c reads as a zero concentration.
  auto entry = [&](int field) { return field > 0 && field <= static_cast<int>(c.size()) ? c[field - 1] : 0.0; };
  double shift = 0;
  if (tracerstuff.basalt_harzburgite) {
    const double cb = entry(comppars.c_basalt);
    // Rock poorer in basalt than the reference gets a higher solidus: cb = 0.1 against a reference
    // of 0.2 adds half of deltatsol_depletion_dimensional. At or above the reference nothing is
    // added.
    if (cb <= phase_change.basalt_frac_ref)
      shift += (1.0 - cb / phase_change.basalt_frac_ref) * m.deltatsol_depletion_dimensional /
               refstat.deltat_dimensional;
  }
  if (tracerstuff.traceelement_water)
    shift -= entry(comppars.c_h2o) * m.deltatsol_water_dimensional / refstat.deltat_dimensional;
  return shift;
}

}  // namespace orv
