// The melting step of one time step: the mantle melts and freezes on the
// tracers, melt leaves by eruption and intrusion on transport tracers, the
// columns compact under the space it leaves and rise over the intrusions,
// and the step's eruption enters the run's melt budget.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "melting/melt_budget.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// f, c: melt and composition fields (rebuilt from the tracers at the
// start, then updated); t: temperature (rebuilt from the tracers when they
// carry it; otherwise it takes the latent heat, the compaction and the
// intruded melt's temperature); rho: density; u: velocity-pressure field;
// w: the wall values in force; dt: time step; total_time: model time;
// cont_nrc: continent numbers. Sets the budget's erupt_rate and
// erupt_heatflux and adds the step's erupted mass to its erupta_total;
// process 0 prints the eruption heat flux (unless
// quiet) and the tracer census. The random draws of eruption and intrusion
// are keyed by draw_step, the time step of this call. Collective.
void tramelterupt(TracerStore& ts, FView<double, 5> f, FView<double, 4> t, FView<double, 5> c,
                  FView<const double, 4> rho, FView<const double, 5> u, const WallValues& w, int nx, int ny, int nz,
                  int nb, double dt, double total_time, FView<double, 4> cont_nrc, MeltBudget& budget,
                  std::int64_t draw_step);

}  // namespace orv
