// The water budget of the interior: the water the atmosphere gave back in
// this step is added to the crustal tracers, and the water held by crust
// and mantle is summed and reported.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// c, f: composition and melt fields of the finest grid; the crust of a
// column reaches down to the crustal thickness of the basalt in solid and
// melt. dt and total_time in model time (seconds in dimensional runs); fw
// the water flux from the atmosphere. dmh2o := the water absorbed in this
// step (kg), added to dmh2o_total; it is shared among the crustal tracers
// in proportion to the water they hold, or, when they hold none, in
// proportion to their mass. Returns the water of the interior, of the
// mantle and of the crust (kg). Process 0 prints the budget (also when
// quiet). Collective.
void influx_h2o(TracerStore& ts, const FView<const double, 5>& c, const FView<const double, 5>& f, double dt,
                double total_time, double fw, double& mh2o_total, double& mh2o_mantle, double& mh2o_crust,
                double& dmh2o, double& dmh2o_total);

}  // namespace orv
