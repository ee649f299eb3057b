// Conductive heat flow through the top and bottom walls of the finest grid:
// the area means, and optionally the map of the local wall fluxes.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// temp: temperature with current ghosts (scalar layout); tcond: face
// conductivities (component 3 at level iz is the face below cell iz); w:
// the wall values in force (the surface temperature imposed on a radiative
// top, the adiabatic wall terms of the magma-ocean conductivity).
// ftop (positive when heat leaves through the top) and fbot (positive when
// heat enters through the bottom) receive the area means over the whole
// surface. With calc_2dflux, *f2d (1:2, -1:nx, -1:ny, 1:nb) receives the
// bottom (1) and top (2) flux of every owned column, the same on every
// process of a vertical column; without f2d the run stops. Collective over
// the finest mesh (and its vertical communicator with maps).
void topbotflux(const FView<const double, 4>& temp, const FView<const double, 5>& tcond, const WallValues& w, int nx,
                int ny, int nz, int nb, double& ftop, double& fbot, bool calc_2dflux,
                const FView<double, 4>* f2d = nullptr);

}  // namespace orv
