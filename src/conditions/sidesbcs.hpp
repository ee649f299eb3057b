// Halo update with wall rule: each wrapper refreshes the ghost layer of one
// kind of field from the neighbouring processes, the periodic wrap and the
// Yin-Yang overlap (halo exchange), then lets the matching wall rule fill the
// ghosts on the physical walls, so that the wall values are computed from
// current interior values and the wall rule has the last word at walls.
//
// Fields are passed as views with the grid record of their level, whose
// local sizes nx, ny, nz, nb fix the bounds (field_layout.hpp):
//   cell-centred fields      (-1:nx, -1:ny, -1:nz, 1:nb)
//   velocity-pressure fields (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), vx, vy, vz, p
// A view of other bounds ends the run with an error naming the routine.
// Every wrapper is collective over g's mesh communicator.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Which velocity components v_sidesbcs gives their wall values.
enum class Walls {
  all,        // vx, vy and vz
  exchanged,  // only the one component exchanged (all of them on the
              // Yin-Yang shell, whose overlap fill turns the horizontal
              // vector, and with continental rafts)
};

// Velocity of a velocity-pressure array: `which` 1, 2 or 3 exchanges only
// that component, a value above 4 all four; the wall rule then recomputes
// the wall values of vx, vy and vz, or with Walls::exchanged those of the
// exchanged component only. The latter is for a caller that changed only
// that component since the walls of the others were last set: their wall
// values would come out the same, bit for bit, since each component's
// rules read that component alone.
// w: the wall values in force (imposed plate velocities, rafts, side inflow).
void v_sidesbcs(FView<double, 5> u, const geominfo& g, const WallValues& w, int which, Walls walls = Walls::all);

// The whole velocity-pressure array (also residuals and right-hand sides):
// exchange of all four components, the velocity rule, then the pressure rule.
void vp_sidesbcs(FView<double, 5> u, const geominfo& g, const WallValues& w);

// Component nc (the pressure) of a velocity-pressure shaped array.
void p_sidesbcs(FView<double, 5> p, const geominfo& g, int nc);

// Temperature; w: the wall values in force (wall temperatures, surface
// maps, rafts).
void t_sidesbcs(FView<double, 4> t, const geominfo& g, const WallValues& w);

// Any other advected or derived scalar; outside_val is imposed on inflow
// (permeable) walls, -1 asks for a zero-gradient ghost there as well.
void scalar_sidesbcs(FView<double, 4> a, const geominfo& g, double outside_val);

// The auxiliary field of the scalar Poisson solve.
void w_sidesbcs(FView<double, 4> w, const geominfo& g);

// A gravity-potential field f on the level gg.
void g_sidesbcs(FView<double, 4> f, const geominfo& gg);

}  // namespace orv
