// Deviatoric stress tensor for the divergence-of-stress form of the momentum
// residuals: every component at the grid point where the residual needs it,
// with the viscosity slot of that point.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// u: velocity-pressure field (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), only the
// velocities read; rho: cell field, read in compressible runs; eta: the
// viscosity slots; s: (-1:nx, -1:ny, -1:nz, 1:nb, 1:9) in row order
// (xx, xy, xz, yx, yy, yz, zx, zy, zz; in spherical grids θ, φ, r). Normal
// components at cell centres, xy at the edge of x-wall i and y-wall j, xz at
// x-wall i and z-wall k, yz at y-wall j and z-wall k. Components 4, 7, 8 are
// written only with aniso_visc_shear (otherwise 2, 3, 6 carry the shear
// stress of each edge). Compressible runs exchange one halo, so every
// process of the level calls it.
void calc_stress_tensor4res(FView<const double, 5> u, FView<const double, 4> rho, FView<const double, 5> eta,
                            FView<double, 5> s, const geominfo& g);

// Velocity divergence of the anelastic approximation, -(v . grad rho)/rho,
// each direction averaging the two faces of the cell, into the interior
// cells of divv (cell layout); ghosts by the scalar halo exchange, outer
// wall ghosts left as they were. Collective.
void anelastic_divergence(FView<const double, 5> u, FView<const double, 4> rho, FView<double, 4> divv,
                          const geominfo& g);

}  // namespace orv
