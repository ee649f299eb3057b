// Temperature gradient of an adiabat that melts or freezes in equilibrium:
// on a face that is solid or fully molten the dry adiabat; on a partly
// molten face a mix of the slope of the melting temperature with depth and
// the dry adiabat, the slope weighing more the larger the latent heat is
// against the change of the melting temperature with melt fraction.
#pragma once

#include "base/farray.hpp"

namespace orv {

// t (scalar field), c (composition fields), f (melt fields) with one ghost
// layer; dtdz (scalar layout) receives at (ix, iy, iz, ib) the gradient with
// respect to height on the wall below cell iz, for iz = 0..nz and every
// column the grid record gives to rows -1..ny; every other element is 0.
// Local to this process.
void dt_dz_wet_adiabat(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
                       const FView<double, 4>& dtdz, int nx, int ny, int nz, int nb);

}  // namespace orv
