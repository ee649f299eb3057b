// Removal of the flow that the boundary conditions leave undetermined: a
// uniform horizontal drift in a box whose sides let it pass, a rigid
// rotation of a spherical shell with free-slip top and bottom.
//
// Velocity-pressure fields (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4) of the level
// of the record g; only vx and vy are changed. A residual array of the same
// shape is treated alike. The ghost refresh after a removal takes the wall
// values in force, w (imposed plate velocities, rafts, side inflow).
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Decides from the boundary settings whether the finest-level field v has an
// undetermined drift or rotation and removes it (global_rm_vhmean on the
// finest grid record). Collective over the finest grid.
void rm_unconstrained_vh(FView<double, 5> v, int nx, int ny, int nz, int nb, const WallValues& w);

// Removes the mean horizontal velocity (boxes) or the net rotation
// (spherical grids) of u, then refreshes every ghost value. Collective.
void global_rm_vhmean(FView<double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g,
                      const WallValues& walls);

// Volume-weighted mean vx and vy over the whole volume or, with `surface`,
// the top cell layer; 0 for a direction whose sides fix it. Boxes with one
// block only. Collective.
void calc_vhmean(FView<const double, 5> v, int nx, int ny, int nz, int nb, const geominfo& g, bool surface,
                 double vhmean[2]);

// Net rotation vector of the horizontal velocity of u (grid frame; on the
// Yin-Yang shell the frame of block 1); printed on process 0 unless quiet.
// Spherical grids only. Collective.
void calc_netrotation(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g, bool surface,
                      double omega[3]);

// Subtracts the rigid rotation omega x r from vx and vy of every point of
// this process (outermost ghost rows excepted). On global block 2 omega is
// first turned into that block's frame, in place. No messages.
void subtract_netrotation(FView<double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g, double omega[3]);

}  // namespace orv
