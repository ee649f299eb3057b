// Eruption of melt on tracers: the erupting transport tracers of a column of
// processes are gathered on its top process and turned into solid crust at
// the surface, first topping up light crustal tracers of the column
// (optional), the rest as new crustal tracers of about the ideal mass in the
// newly erupted layer. Also the melting step's entry that runs intrusion,
// eruption and the position checks, and the record of melting events on a
// tracer.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// dmin, dmax: depth range (below the surface) of the layer erupted in this
// step per column; dcrust: depth of the base of the crust per column (layer
// layout). Does nothing unless eruption is on. New crustal tracers whose
// depth falls below this process's vertical range are kept and delivered by
// vertical exchanges. The draws that place the new tracers are keyed by
// draw_step, the time step of this call (-1 before the first step), so a
// continued run draws what the uninterrupted run drew. topt: the top wall
// temperature in force, which erupted tracers that carry temperature take.
// Collective.
void erupt_tracers(TracerStore& ts, const FView<const double, 3>& dmin, const FView<const double, 3>& dmax,
                   const FView<const double, 3>& dcrust, int nx, int ny, int nz, int nb, std::int64_t draw_step,
                   double topt);

// The gathering alone: every lower process of a column sends its erupting
// tracers (type 4 to 5) to the top process of the column and marks them
// deleted. The top process's store grows before it receives records that
// would overflow it. Collective within each column.
void gather_erupting_tracers(TracerStore& ts);

// Intrusion (when on), eruption (when on), then the position checks of the
// sub-block and of the domain; both key their draws by draw_step; topt as
// in erupt_tracers. Collective.
void erupt_intrude_tracers(TracerStore& ts, const FView<const double, 3>& dmin, const FView<const double, 3>& dmax,
                           const FView<const double, 3>& dcrust, const FView<const double, 3>& zlo,
                           const FView<const double, 3>& zhi, const FView<const double, 4>& uz, int nx, int ny,
                           int nz, int nb, std::int64_t draw_step, double topt);

// With tracers_timemelt: one more melting event at model time `time` on
// record i of local block ib. Local.
void tracer_melttime(TracerStore& ts, int i, int ib, double time);

}  // namespace orv
