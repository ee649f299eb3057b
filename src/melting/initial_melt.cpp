/*
 * Iterates between tracers and grid until melting hardly changes the temperature or the passes run
 * out. Each pass averages the tracers into cell fields, gets the melt and latent changes from
 * melting_df, and applies them to the tracers and to t, so the next pass starts from the tracers
 * this one left behind. Trace elements and oxides are re-equilibrated once, after the loop,
 * because another averaging would rebuild c and f from the tracers.
 */
#include "melting/initial_melt.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/phase_fractions.hpp"
#include "melting/melt_change.hpp"
#include "melting/oxide_split.hpp"
#include "melting/trace_elements.hpp"
#include "melting/tracer_melting.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/merge_tracers.hpp"
#include "tracers/tracer_temperature.hpp"
#include "tracers/tracers_to_fields.hpp"

namespace orv {

void initial_melt_distribution(TracerStore& ts, FView<double, 4> t, FView<double, 5> c, FView<double, 5> f,
                               FView<const double, 4> rho, FView<const double, 5> u, const WallValues& w, int nx,
                               int ny, int nz, int nb, double total_time, FView<double, 4> cont_nrc) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  constexpr double tolerance = 0.01;
  constexpr int last_iteration = 100;
  console::line(console::always, tr.tracers_start_molten
                                     ? "Establishing initial melt distribution - starting completely MOLTEN"
                                     : "Establishing initial melt distribution - starting completely SOLID");
  FArray<double, 5> df(multi_layout(g, meltstuff.nmeltfields));
  FArray<double, 4> dt(scalar_layout(g));
  for (int iter = 0; iter <= last_iteration; ++iter) {
    console::line(console::always, "  --------ITERATION ", iter);
    console::form(console::always, "(a)", "   Initial_melt - cell-averaging");
    tracers_to_cf(ts, c, f, rho, nx, ny, nz, nb, false, false, cont_nrc);
    if (tr.tracers_temperature) tracers_to_t(ts, t, w, nx, ny, nz, nb, false);
    melting_df(t, c, f, u, g, ts, df, dt);
    // Cells that melting_df skipped for lack of suitable tracers carry zero df and dt, so they
    // count as unchanged in the convergence test below.
    melt_freeze_continuous_tracers(ts, total_time, c, f, df, dt, rho, nx, ny, nz, nb, cont_nrc);
    double tchange = 0, tchange_max = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const double d = dt(ix, iy, iz, ib);
            t(ix, iy, iz, ib) += d;
            // Absolute values keep melting and freezing cells from cancelling: changes of +2 and
            // -2 average 2, not 0.
            tchange += std::abs(d);
            tchange_max = std::max(tchange_max, std::abs(d));
          }
    t_sidesbcs(t, g, w);
    // When the tracers carry temperature, tracers_to_t rebuilds t from them in the next pass, so
    // the latent change must go to them too or it would be lost.
    if (tr.tracers_temperature) adjust_tracer_t(ts, dt, nx, ny, nz, nb, false, false);
    // Every iteration copies the tracers of each melting or freezing cell;
    // merging them as each time step does keeps the store from filling with
    // light copies wherever the start-up melting concentrates.
    merge_lowmass_tracers(ts);
    // The reduction gives each process the same maximum, so all leave the loop in the same pass;
    // otherwise some would wait in collective calls that the others no longer make.
    grhigh(&tchange_max, 1, g);
    grsum(&tchange, 1, g);
    const double cells = static_cast<double>(nx) * ny * nz * nb * g.nnodes;
    console::line(console::always, "  Mean T change:", tchange / cells);
    console::line(console::always, "  Max  T change:", tchange_max);
    if (tchange_max < tolerance) {
      console::line(console::always, "  GOOD ENOUGH");
      break;
    }
  }
  if (tr.traceelements) partition_equilibrate_traceelements(f, c, g, ts);
  if (tr.oxides_compositions) melt_solid_equilibrate_bulk_composition(c, f, g, &ts);
  cf_check(c, f, nx, ny, nz, nb);
}

}  // namespace orv
