// Read-only diagnostics over the tracer store that the time loop calls every
// step: the entrainment of dense tracers above a height, and the check that
// tracer mass and trace-element contents are conserved.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Fraction of dense tracers above height d (0 without tracers); process 0
// reports it unless quiet. Collective.
double entrainment(const TracerStore& ts, double d);

// Total tracer mass, basalt mass, grid mass (rho times cell volume) and mean
// trace-element concentrations, compared with the previous call; a gain of
// tracer mass above 0.1 per cent ends the run. Collective.
void check_traceelement_conservation(TracerStore& ts, const FView<const double, 4>& rho, int nx, int ny, int nz,
                                     int nb);

}  // namespace orv
