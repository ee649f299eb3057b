// Halo update with wall rule: each wrapper refreshes the ghost layer of one
// kind of field from the neighbouring processes, the periodic wrap and the
// Yin-Yang overlap (halo exchange), then lets the matching wall rule fill the
// ghosts on the physical walls, so that the wall values are computed from
// current interior values and the wall rule has the last word at walls.
//
// Fields are passed as the address of their first element, with the grid
// record of their level and its local sizes:
//   cell-centred fields      (-1:nx, -1:ny, -1:nz, 1:nb)
//   velocity-pressure fields (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), vx, vy, vz, p
// Every wrapper is collective over g's mesh communicator.
#pragma once

#include "state/geominfo.hpp"

namespace orv {

// Velocity of a velocity-pressure array: `which` 1, 2 or 3 exchanges only
// that component, a value above 4 all four; the wall rule always recomputes
// the wall values of vx, vy and vz.
void v_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb, int which);

// The whole velocity-pressure array (also residuals and right-hand sides):
// exchange of all four components, the velocity rule, then the pressure rule.
void vp_sidesbcs(double* u, const geominfo& g, int nx, int ny, int nz, int nb);

// Component nc (the pressure) of a velocity-pressure shaped array.
void p_sidesbcs(double* p, const geominfo& g, int nx, int ny, int nz, int nb, int nc);

// Temperature.
void t_sidesbcs(double* t, const geominfo& g, int nx, int ny, int nz, int nb);

// Any other advected or derived scalar; outside_val is imposed on inflow
// (permeable) walls, -1 asks for a zero-gradient ghost there as well.
void scalar_sidesbcs(double* a, const geominfo& g, int nx, int ny, int nz, int nb, double outside_val);

// The auxiliary field of the scalar Poisson solve.
void w_sidesbcs(double* w, const geominfo& g, int nx, int ny, int nz, int nb);

// A gravity-potential field f on the level gg.
void g_sidesbcs(double* f, const geominfo& gg, int nx, int ny, int nz, int nb);

}  // namespace orv
