// Velocity at the physical walls of one multigrid level of a
// velocity-pressure field: prescribed, open, stress-free and no-slip tops and
// bottoms, rigid continental rafts riding on a free-slip top, and the side
// walls chosen by the letters of x_bc and y_bc.
//
// On the finest level the prescribed velocities (moving, spreading,
// extending and converging tops, grid plates, imposed plate velocities, a
// moving bottom, side and bottom inflow) are imposed; on every coarser level
// the field is a multigrid correction and each of them becomes zero.
// Continental rafts act on every level.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Fills the wall values of vx, vy and vz of u (vp_layout of g: -1:nx+1,
// -1:ny+1, -1:nz, 1:nb, 1:4; other bounds end the run) on the walls this process holds, in the order top (with rafts),
// bottom, x-minus, x-plus, y-minus, y-plus; the pressure is not touched.
// Periodic and Yin-Yang sides are left to the halo exchange, which must have
// run before. Moving rafts make it collective over the processes that hold
// the top wall of the level (one sum per raft group); otherwise local. The
// time spent is added to the "enforce vbc" timing slot. `which` 1, 2 or 3
// sets only that component's walls (each component's rules read that
// component alone), any other value all three.
void enforce_vbcs(FView<double, 5> u, const geominfo& g, const WallValues& walls, int which = 0);

}  // namespace orv
