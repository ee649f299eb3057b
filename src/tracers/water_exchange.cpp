/*
 * Adds the water taken up during one time step to the tracers lying in the crust, then totals and
 * prints the water held by mantle and crust. The crustal thickness comes first, from the basalt
 * fields, and one depth test against it picks the crustal tracers in all three passes. Sums over
 * the processes separate the passes, so every process has to make the call.
 */
#include "tracers/water_exchange.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "diagnostics/crustal_thickness.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {

// dmh2o is overwritten with this step's uptake, while dmh2o_total is added to, so the caller must
// keep it from step to step.
void influx_h2o(TracerStore& ts, const FView<const double, 5>& c, const FView<const double, 5>& f, double dt,
                double total_time, double fw, double& mh2o_total, double& mh2o_mantle, double& mh2o_crust,
                double& dmh2o, double& dmh2o_total) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  const int nx = g.nxpn, ny = g.nypn, nb = g.nbpn;
  // fw is applied per year, so the step is converted from seconds first.
  const double tstep = dt / refstat.seconds_in_year, time = total_time / refstat.seconds_in_year;
  dmh2o = 1000 * fw * tstep;
  dmh2o_total += dmh2o;

  // Basalt in the solid plus basalt melt; a field absent in this run counts 0.
  FArray<double, 4> basalt(scalar_layout(g));
  const int cb = comppars.c_basalt, mb = meltstuff.m_basalt;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix)
          basalt(ix, iy, iz, ib) = (cb > 0 ? c(ix, iy, iz, ib, cb) : 0.0) + (mb > 0 ? f(ix, iy, iz, ib, mb) : 0.0);
  FArray<double, 3> crthick(layer_layout(g));
  crustal_thickness(basalt, g, ts.budget.cf_used_lininterp, crthick);

  // The stored positions count from 1, the record's entries from 0.
  const int wp = t.h2opos - 1, mp = t.masspos - 1;
  const double depth = grid.domain_depth;
  // A tracer is crustal when its depth below the top, depth - r[2], is at most its column's
  // thickness; the clamp gives a tracer just outside the sub-block the nearest column.
  auto crustal = [&](const double* r, int ib) {
    const int ix = std::clamp(floor_cell(r[0], grid.dx) - g.ix0, 0, nx - 1);
    const int iy = std::clamp(floor_cell(r[1], grid.dy) - g.iy0, 0, ny - 1);
    return crthick(ix, iy, ib) >= depth - r[2];
  };
  // Water of the crust, and the crust's mass for the case it holds none.
  double sums[2] = {0, 0};
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      if (!crustal(r, ib)) continue;
      sums[0] += r[wp] * r[mp];
      sums[1] += r[mp];
    }
  grsum(sums, 2, g);
  // Shared in proportion to the water held; when the crust holds none, in
  // proportion to the mass (the same concentration added everywhere).
  const bool by_water = sums[0] != 0;
  // With 200 kg held and 10 kg absorbed the factor is 1.05, which keeps the ratios between
  // tracers.
  const double factor = by_water ? dmh2o / sums[0] + 1 : 0.0;
  // With 500 kg of dry crust, 10 kg absorbed adds 0.02 to each concentration; without crustal mass
  // nothing is divided or added.
  const double added = (!by_water && sums[1] > 0) ? dmh2o / sums[1] : 0.0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      if (!crustal(r, ib)) continue;
      if (by_water)
        r[wp] *= factor;
      else
        r[wp] += added;
    }

  // Summed afresh after the update, so the totals include the water just added.
  double m[2] = {0, 0};  // interior, crust
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      const double w = r[wp] * r[mp];
      m[0] += w;
      if (crustal(r, ib)) m[1] += w;
    }
  grsum(m, 2, g);
  mh2o_total = m[0];
  mh2o_crust = m[1];
  mh2o_mantle = mh2o_total - mh2o_crust;

  console::line(console::always, "***************************************volatiles");
  console::line(console::always, "total H2O in the interior [kg]:", mh2o_total);
  console::line(console::always, "H2O stored in the mantle [kg]:", mh2o_mantle);
  console::line(console::always, "H2O stored in the crust [kg]:", mh2o_crust);
  console::line(console::always, "absorbed H2O from the atmosphere [kg]:", dmh2o);
  console::line(console::always, "accumulated H2O from the atmosphere [kg]:", dmh2o_total);
  console::form(console::always, "(a12,1pe10.3,a12,1pe10.3,a)", "********dt =", tstep, " yr ; total t =", time, " yr");
}

}  // namespace orv
