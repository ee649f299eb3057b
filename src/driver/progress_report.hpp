// The per-step progress report that process 0 prints after the
// diagnostics of every pass (unless quiet): heat flux, Nusselt number and
// heat flow at the boundaries, eruption heat, internal heating and the Urey
// ratio, the ranges of temperature, speed, viscosity, every active
// composition and melt field, and the eruption rate. Dimensional runs show
// physical units, other runs scaled numbers.
#pragma once

#include <string>

#include "driver/diagnostics.hpp"

namespace orv {

// The block of lines (each ending in a line end) for the diagnostics `d`
// and the eruptions of the melt budget `melt`; `first` is true on the first
// pass of the run (no cooling line then), and `h_cool` is the cooling heat
// loss of the pass; the outgassed amounts come from the tracers' budget
// `tracers` (none: 0); `bott_val` is the CMB temperature shown with
// core_cooling.
std::string progress_report(const step_diagnostics& d, const MeltBudget& melt, bool first, double h_cool,
                            const TracerBudget* tracers, double bott_val);

}  // namespace orv
