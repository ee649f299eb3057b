// Dynamic topography of the two horizontal boundaries of the mantle: the
// deflection of the surface and of the core-mantle boundary that balances
// the radial normal stress of the flow in the boundary cells, one value per
// column, with zero area-weighted mean over the owned columns.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// u: velocity-pressure field, eta: viscosity with its slots (slot ezz is
// read), rho: the density the Stokes solve used, c: composition (read only
// under a sticky-air layer, where the surface is the free-surface height of
// the air-rock interface instead of the stress balance), all on the finest
// grid g. topo (1:2, -1:nx, -1:ny, 1:nb) receives the core-mantle boundary
// (1) and the surface (2) topography on every process of a column (under
// air the core-mantle boundary value only on the processes at the bottom):
// metres in a dimensional run, units of the domain depth otherwise. A boundary without
// a density contrast (drho_cmb or drho_surf 0) has no deflection: its
// component is 0. Stops the run in a cylindrical domain. Collective.
void topography(FView<const double, 5> u, FView<const double, 5> eta, FView<const double, 4> rho,
                FView<const double, 5> c, const geominfo& g, FView<double, 4> topo);

}  // namespace orv
