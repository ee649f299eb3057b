// Cell-centred products of the strain-rate tensor: viscous dissipation per
// unit volume and the principal deviatoric stress of largest magnitude.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Dissipation of every owned cell (W/m^3 in dimensional runs), ghost layer
// refreshed, global statistics printed by process 0 unless quiet. A negative
// value stays in the field and is reported by the process that finds it.
// Collective.
void visc_diss(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 4> diss, const geominfo& g);

// sp (x, y, z, block, 1..4) over the velocity-pressure extents: components
// 1-3 the principal stress vector lambda*v (v a unit eigenvector), 4 the
// eigenvalue lambda of largest magnitude; 0 outside the interior cells.
// The tensor of a cell is symmetric, so imaginary parts of its eigenvalues
// are rounding: they are ignored up to 1e-8 of the largest eigenvalue
// magnitude and end the run beyond that. Local to the process.
void calc_princ_stress(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 5> sp,
                       const geominfo& g);

}  // namespace orv
