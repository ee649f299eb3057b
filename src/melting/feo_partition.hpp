// FeO-MgO exchange between melt and solid with a chosen exchange coefficient
// D = (FeO/MgO of the solid) / (FeO/MgO of the melt) (dpartition_feo), cell
// by cell on the oxide fields and then on the tracers of each cell. Nothing
// in a run calls it; the oxide split of melt and solid keeps its own fixed
// coefficient.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Melt FeO r after exchange between a solid with MgO + FeO = p and a melt
// with MgO + FeO = q that together hold FeO u (0 <= u <= p + q): the root
// of (1 - d) r^2 + ((d - 1) u - q - d p) r + u q = 0 in [0, min(u, q)],
// the one that leaves every share non-negative (for d > 1 the larger root).
double feo_melt_share(double d, double p, double q, double u);

// f (melt fields), c (composition fields) and the MgO and FeO slots of the
// tracers are changed in place; df (the step's melt change) is read. Does
// nothing unless oxide compositions and melting are on, dpartition_feo is
// not 1 and nb > 0. A negative MgO share beyond 1e-6, or a SiO2 fraction
// outside the end members after a fractional step, stops the run (this
// process prints).
void partition_feo(const FView<double, 5>& f, const FView<const double, 5>& df, const FView<double, 5>& c, int nx, int ny,
                   int nz, int nb, TracerStore& ts);

}  // namespace orv
