// Thickness of the crust in every column, from a crust-fraction field: the
// depth below the top of the domain of the base of the crust, found where
// the fraction first falls below full crust going down.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// comp: crust fraction of every cell (0 to 1) on the finest grid g, from
// tracers with trilinear weights when `lininterp` (the tracer budget's
// cf_used_lininterp: the base is then sought between cell centres); cthick
// (-1:nx, -1:ny, 1:nb) receives the thickness per column, ghost columns and
// columns without a base (all crust) taking the full depth. zsurface, when
// given (a run with a sticky-air layer: the free-surface height per column),
// starts the search at the highest cell whose centre is not above the
// surface; depths stay measured from the top of the domain. A column
// without a base while basalt_frac_ref is below 1, and a thickness beyond
// the domain depth, stop the run. Collective; process 0 prints the
// minimum, mean and maximum unless quiet.
void crustal_thickness(FView<const double, 4> comp, const geominfo& g, bool lininterp, FView<double, 3> cthick,
                       FView<const double, 3> zsurface = {});

}  // namespace orv
