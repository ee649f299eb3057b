#include "melting/melting_temperature.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/fatal.hpp"
#include "material/solidus.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Basalt share of the solid over the reference share, capped at 2; a value
// that is not a number counts as the cap.
double basalt_ratio(double s, double b) {
  const double r = s / b;
  return r <= 2.0 ? r : 2.0;
}

}  // namespace

double tmelting(double d, std::span<const double> c_in, std::span<const double> f_in, double& dtmelting_df_melt,
                double& dtmelting_df_freeze, std::optional<double> p) {
  const meltstuff_t& m = meltstuff;
  const comppars_t& cp = comppars;
  ORV_ASSERT(static_cast<int>(c_in.size()) >= cp.ncompfields && static_cast<int>(f_in.size()) >= m.nmeltfields, "point vectors shorter than the registries");
  std::vector<double> c(c_in.begin(), c_in.end()), f(f_in.begin(), f_in.end());
  auto C = [&](int i) -> double& { return c[i - 1]; };
  auto F = [&](int i) -> double& { return f[i - 1]; };

  // Molten harzburgite is traded for molten basalt, and solid basalt for
  // solid harzburgite, up to the solid basalt present.
  if (m.harzburgite_melts) {
    const double x = std::isnan(F(m.m_harz)) ? C(cp.c_basalt) : std::min(F(m.m_harz), C(cp.c_basalt));
    F(m.m_harz) -= x;
    F(m.m_basalt) += x;
    C(cp.c_basalt) -= x;
    C(cp.c_harz) += x;
  }

  dtmelting_df_melt = dtmelting_df_freeze = 0;
  if (!m.cf_dependent_tmelting) {
    const double ts = tsolidus(d, p);
    if (!m.c_dependent_solidus) return ts;
    dtmelting_df_melt = dtmelting_df_freeze =
        m.deltatsol_depletion_dimensional / (refstat.deltat_dimensional * phase_change.basalt_frac_ref);
    return ts + tsolidus_adjust(c);
  }

  const double ts = tsolidus(d, p), tl = tliquidus(d), b = phase_change.basalt_frac_ref;
  if (m.nmeltfields == 0) return ts;
  if (m.nmeltfields > (tracerstuff.oxides_compositions ? 6 : 2)) ORV_FAIL(local, "ERROR in Tmelting: nMeltFields>2");

  double c_tot = 0;
  for (int i = 1; i <= cp.ncompfieldsrock; ++i) c_tot += C(i);
  const double fbs = F(m.m_basalt);
  const double fhz = m.harzburgite_melts ? F(m.m_harz) : 0.0;
  const double f_tot = fbs + fhz;
  const double s = c_tot > 0 ? C(cp.c_basalt) / c_tot : 0.0;
  const double h = f_tot > 0 ? fhz / f_tot : (s == 0 ? 1.0 : 0.0);
  const double tb = ts + b * (tl - ts);
  auto formula = [&](double r, double hh) { return tb + r * (ts - tb) + hh * (tl - tb) / (1 - b); };
  const double t = formula(basalt_ratio(s, b), h);

  // The same formula after a small trial change dbs of basalt and dhz of
  // harzburgite into the melt, the solid taken as 1 minus the melt.
  auto slope = [&](double dbs, double dhz) {
    const double x = dbs + dhz;
    if (x == 0) return 0.0;  // nothing to move: no step
    const double h1 = (fhz + dhz) / (f_tot + dbs + dhz);
    const double s1 = (C(cp.c_basalt) - dbs) / (1 - f_tot - dbs - dhz);
    return (formula(basalt_ratio(s1, b), h1) - t) / x;
  };
  if (s > 0)
    dtmelting_df_melt = slope(std::min(0.001, C(cp.c_basalt) / 2), 0.0);
  else if (m.harzburgite_melts)
    dtmelting_df_melt = slope(0.0, std::min(0.001, C(cp.c_harz) / 2));
  // Harzburgite melt freezes first.
  if (fhz > 0)
    dtmelting_df_freeze = slope(0.0, -std::min(0.001, fhz / 2));
  else if (f_tot > 0)
    dtmelting_df_freeze = slope(-std::min(0.001, f_tot / 2), 0.0);
  return t;
}

}  // namespace orv
