// Per-step changes of the trace-element and water slots of the tracers:
// radioactive decay of 40K, 147Sm, 238U, 235U and 232Th into their
// daughters, water taken up near the surface, and the grain-size step.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// One explicit decay step of length dt on every tracer of every local block
// (each parent loses lambda * dt of what it held before the step, its
// daughters gain it), then, with ingas_water, the water slot of every
// tracer within ingas_depth of the surface is set to 1; then, with
// track_grainsize, the grain-size step (gsevolution, which takes the
// velocity u, the viscosity eta, the work fields stressgs and vdissgs and
// the wall values w). Nothing without tracers. Local apart from the
// grain-size step.
void timestep_traceelements_grainsize(TracerStore& ts, double dt, FView<double, 5> u, FView<const double, 5> eta,
                                      FView<double, 4> stressgs, FView<double, 4> vdissgs, const WallValues& w);

}  // namespace orv
