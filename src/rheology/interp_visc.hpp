// Viscosities where the staggered Stokes operator needs them: normal copies
// at cell centres, shear viscosities on the cell edges, the diagonal
// coefficient of each momentum equation at its velocity point and the
// continuity scaling at each pressure point, all from the cell-centre slot.
//
// Where the value of index (i, j, k) lives: exx, eyy, ezz at the centre of
// cell (i, j, k); exy/eyx on the edge of x-wall i and y-wall j at the height
// of the centre of layer k; exz/ezx on x-wall i and z-wall k at the y of row
// j's centre; eyz/ezy on y-wall j and z-wall k at the x of column i's centre;
// exmom, eymom, ezmom on the x-, y-, z-face i, j, k of the cell (where vx, vy,
// vz of that index live); econt at the cell centre (where p lives).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// eta: (-1:nx, -1:ny, -1:nz, 1:nb, 1:nviscpoints) with the local sizes of the
// level of g; rho: a cell field of the same level, read only when
// density_mode is non-zero. Slot exx must be final everywhere, ghost layer
// included. With `all` the normal copies and the six shear slots are rebuilt
// first; without it only the momentum diagonals and econt, from normal and
// shear slots the caller has filled (ghost layer and plus walls included).
// Local to the process.
void interp_visc(FView<double, 5> eta, FView<const double, 4> rho, const geominfo& g, bool all);

// Largest viscosity ratio between neighbouring cells in x, y and z (0.5 where
// no pair of non-zero values exists), reduced over the level's processes and
// printed by process 0 unless quiet. Collective over comm_mesh of g.
void visc_cell_contrast(FView<const double, 5> eta, const geominfo& g, double rmax[3]);
void visc_cell_contrast(FView<const double, 5> eta, const geominfo& g);

}  // namespace orv
