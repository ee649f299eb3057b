#include "melting/transport_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"

namespace orv {
namespace {

constexpr const char* routine = "remove_erupta_intruda_continuoustra";

// A share limited to [0, 1]; not a number becomes 1.
double share(double x) { return std::isnan(x) ? 1.0 : std::clamp(x, 0.0, 1.0); }

// A mass that is negative or not a number becomes 0.
double mass_or_zero(double x) { return x > 0 ? x : 0.0; }

}  // namespace

void remove_erupta_intruda_continuoustra(TracerStore& ts, FView<const double, 4> ftot, FView<const double, 5> df_ei,
                                         int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  const meltstuff_t& ms = meltstuff;
  const tracerstuff_t& tr = tracerstuff;
  check_layout(ftot, scalar_layout(g), routine);
  check_layout(df_ei, multi_layout(g, 2), routine);
  ORV_CHECK(nx == g.nxpn && ny == g.nypn && nz == g.nzpn && nb == g.nbpn, routine,
            "local sizes are not those of the finest grid");
  const int nv = tr.ntracervar, mp = tr.masspos - 1, tp = tr.typepos - 1;

  link_tracers_to_cells(ts, false);
  double stats[4] = {0, 0, 1e10, 0};  // count, summed mass, smallest, largest
  auto count = [&](double m) {
    stats[0] += 1;
    stats[1] += m;
    stats[2] = std::min(stats[2], m);
    stats[3] = std::max(stats[3], m);
  };
  std::vector<double> rec(static_cast<std::size_t>(nv)), base(static_cast<std::size_t>(nv));

  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double de = df_ei(ix, iy, iz, ib, 1), di = df_ei(ix, iy, iz, ib, 2);
          if (!(de + di < 0)) continue;
          const double ft = ftot(ix, iy, iz, ib);
          if (ft == 0) ORV_FAIL(local, "ERROR: erupting but ftot=0");
          const double f_erupt = share(-de / ft), f_intrude = share(-di / ft), f_leave = share(-(de + di) / ft);

          // The mean of the molten tracers weighted by their masses before
          // the change; each keeps 1 - f_leave of its mass. The tracers are
          // taken in the order of their content, so that the sums are the
          // same on any layout, and the mean is formed as the first one's
          // record plus the weighted mean of the others' differences from
          // it: a slot they all share (the type of pure basalt melt, a
          // common height) stays exact.
          const celltracerinfo& cell = ts.celltra(ix, iy, iz, ib);
          const std::vector<int> molten = content_order(ts, cell, cell.nsolidbshz + 1, cell.nmoltenbshz, ib);
          std::fill(rec.begin(), rec.end(), 0.0);
          double mass_sum = 0;
          if (!molten.empty()) {
            const double* first = ts.record(molten.front(), ib);
            std::copy(first, first + nv, base.begin());
          }
          for (const int i : molten) {
            double* r = ts.record(i, ib);
            const double m = r[mp];
            r[mp] = mass_or_zero(m * (1 - f_leave));
            for (int s = 0; s < nv; ++s)
              rec[static_cast<std::size_t>(s)] += m * (r[s] - base[static_cast<std::size_t>(s)]);
            mass_sum += m;
          }
          if (!(mass_sum > 0)) {
            console::line(console::each_always,
                          "WARNING: melt leaves a cell without molten tracer mass; cell skipped:", ix, iy, iz, ib);
            continue;
          }
          for (int s = 0; s < nv; ++s)
            rec[static_cast<std::size_t>(s)] = base[static_cast<std::size_t>(s)] + rec[static_cast<std::size_t>(s)] / mass_sum;
          double b = rec[static_cast<std::size_t>(tp)] - 2;
          b = b > 0 ? std::min(b, 1.0) : 0.0;  // a share in [0, 1], so both types stay in their ranges

          const int ibg = ib + g.ib0;
          auto add = [&](double m, double type) {
            rec[static_cast<std::size_t>(mp)] = m;
            rec[static_cast<std::size_t>(tp)] = type;
            add_oldtracer(ts, rec.data(), ibg);
            count(m);
          };
          if (ms.eruption) add(mass_or_zero(f_erupt * mass_sum), 4 + b);
          if (ms.intrusion) add(mass_or_zero(f_intrude * mass_sum), 9 + b);
        }

  grsum(stats, 2, g);
  grlow(stats + 2, 1, g);
  grhigh(stats + 3, 1, g);
  if (stats[0] > 0) {
    const double ideal = tr.tracer_ideal_mass;
    console::form("(a,i6,a,es8.2,a,es8.2,a,es8.2)", "   Generated", static_cast<int>(std::lround(stats[0])),
           " erupting/intruding transport tracers; mass/ideal=", stats[2] / ideal, " to ", stats[3] / ideal,
           ", mean=", stats[1] / stats[0] / ideal);
  }
  delete_0mass_tracers(ts);
}

}  // namespace orv
