// Velocities of the air above a zero-viscosity free surface: the solve
// leaves the points above the surface inactive (zero stencil diagonal), and
// they take the velocity of the highest active point of their column, so
// that tracers and fields advected through the air move with the surface.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// u: velocity-pressure field of the level of g; a: its stored stencils
// (1:17, -1:nx, -1:ny, -1:nz, 1:nb, 1:4). For every owned column and
// velocity component (the in-plane ones of a two-dimensional grid) the
// points above the highest point whose momentum diagonal a(3) is not zero,
// the top ghost layer included, get the velocity of that point, found on
// whichever process of the column holds it; then the halos of u are
// exchanged. No effect unless free_surface_duretz; stops when the stencils
// are not stored (stencils_stored, the solver's store_stencil) or a column
// has no active point. Collective over the
// vertical communicator of g and the halo exchange.
void fill_air_velocities(FView<double, 5> u, FView<const double, 6> a, const geominfo& g, int nx, int ny, int nz,
                         int nb, bool stencils_stored);

}  // namespace orv
