/*
 * Shares trace elements between melt and solid in molten cells, and moves part of the erupting
 * tracers' content into the outgassing totals. Partitioning turns the grid's bulk concentrations
 * into melt concentrations, then hands those to the tracers, so c must hold bulk values on entry.
 * Both operations overwrite their input, and a repeated call would partition or release again.
 */
#include "melting/trace_elements.hpp"

#include <vector>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Rock melt fraction of a cell: melt fields 1..nmeltfieldsrock.
double rock_melt(FView<const double, 5> f, int ix, int iy, int iz, int ib) {
  double s = 0;
  for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += f(ix, iy, iz, ib, m);
  return s;
}

// Solid rock fraction of a cell: composition fields 1..ncompfieldsrock.
double solid_rock(FView<const double, 5> c, int ix, int iy, int iz, int ib) {
  double s = 0;
  for (int k = 1; k <= comppars.ncompfieldsrock; ++k) s += c(ix, iy, iz, ib, k);
  return s;
}

}  // namespace

// Solves the mass balance cbulk = fcell cm + srcell d cm for the melt concentration cm. The caller
// ensures fcell > 0, which keeps the divisor from vanishing at d = 0. With cbulk 1, fcell 0.1,
// srcell 0.9 and d 0.01 the result is 1 / 0.109, about 9.17.
double melt_concentration(double cbulk, double fcell, double srcell, double d) {
  return cbulk / (fcell + srcell * d);
}

void partition_equilibrate_traceelements(FView<const double, 5> f, FView<double, 5> c, const geominfo& g,
                                         TracerStore& ts) {
  const auto& tr = tracerstuff;
  if (!tr.traceelements || meltstuff.fractional_xtallisation_n_melting) return;
  check_layout(f, multi_layout(g, meltstuff.nmeltfields), "partition_equilibrate_traceelements");
  check_layout(c, multi_layout(g, comppars.ncompfields), "partition_equilibrate_traceelements");
  const int nte = tr.ntraceelements, cte1 = comppars.c_te1;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const FView<const double, 5> cc = c;

  // Grid pass: bulk concentrations of molten cells become melt concentrations.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double fcell = rock_melt(f, ix, iy, iz, ib);
          if (!(fcell > 0)) continue;
          const double srcell = solid_rock(cc, ix, iy, iz, ib);
          for (int i = 1; i <= nte; ++i) {
            double& v = c(ix, iy, iz, ib, cte1 + i - 1);
            v = melt_concentration(v, fcell, srcell, tr.dpartition(i));
          }
        }

  // Tracer pass: tracers of molten cells take the concentrations of their kind.
  for (int ib = 1; ib <= nb; ++ib)
    for (int n = 1; n <= ts.ntrl(ib); ++n) {
      const int ix = static_cast<int>((ts.tra(1, n, ib) - g.x0) / g.dx);
      const int iy = static_cast<int>((ts.tra(2, n, ib) - g.y0) / g.dy);
      const int iz = justbelow(ts.tra(3, n, ib), nz, &g.z(0, 0), 2);
      ORV_CHECK(ix >= -1 && ix <= nx && iy >= -1 && iy <= ny,
                "tracer outside the process's cells");
      // Same test as in the grid pass, since c holds melt concentrations only where it succeeded;
      // tracers elsewhere keep their values.
      if (!(rock_melt(f, ix, iy, iz, ib) > 0)) continue;
      const double type = ts.tra(tr.typepos, n, ib);
      const bool solid = (type >= 0 && type <= 1) || type == 7 || type == 8;
      const bool melt = (type >= 2 && type <= 5) || (type >= 9 && type <= 10);
      for (int i = 1; i <= nte; ++i) {
        const double cm = cc(ix, iy, iz, ib, cte1 + i - 1);
        // With cm = 9.17 and a coefficient of 0.01 a solid tracer takes 0.0917, and 0.1 * 9.17 +
        // 0.9 * 0.0917 gives back the bulk value of 1.
        ts.tra(tr.te1pos + i - 1, n, ib) = solid ? cm * tr.dpartition(i) : melt ? cm : 0.0;
      }
    }
}

void outgas_traceelements(TracerStore& ts, const geominfo& g) {
  const auto& tr = tracerstuff;
  if (!tr.traceelements) return;
  const int nte = tr.ntraceelements;
  std::vector<double> extra(static_cast<std::size_t>(nte), 0.0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int n = 1; n <= ts.ntrl(ib); ++n) {
      const double type = ts.tra(tr.typepos, n, ib);
      if (type < 4 || type > 5) continue;
      const double w = ts.tra(tr.masspos, n, ib) / refstat.global_mass;
      for (int i = 1; i <= nte; ++i) {
        double& conc = ts.tra(tr.te1pos + i - 1, n, ib);
        // Books the release before conc is lowered: from 8 at a fraction of 0.25, 2 w is released
        // and 6 stays.
        extra[static_cast<std::size_t>(i - 1)] += w * conc * tr.outgas_fraction(i);
        conc *= 1 - tr.outgas_fraction(i);
      }
    }
  // Sums this call's amounts alone; summing the running totals instead would count earlier
  // releases once per process.
  grsum(extra.data(), nte, g);
  for (int i = 1; i <= nte; ++i) ts.budget.outgassed_amount(i) += extra[static_cast<std::size_t>(i - 1)];
}

}  // namespace orv
