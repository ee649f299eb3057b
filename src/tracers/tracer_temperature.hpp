// Temperature carried by the tracers (tracers_temperature): the grid
// temperature is rebuilt from the tracers' "Temperature" slot, and every
// change made on the grid goes back onto the tracers.
//
// Cell of a tracer: x and y index from the sub-block origin in global cell
// widths (cell ix covers [ix, ix+1)), z by the wall heights of grid.zl. The
// trilinear rules weigh the cell centres around the tracer; near a sub-block
// side, and in 2-D across the one cell, the horizontal weight collapses onto
// the tracer's own column, and below the lowest or above the highest centre
// the vertical weight stays in the end cell.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Builds the grid temperature t (finest scalar layout, overwritten, ghosts
// by the temperature halo rule with the wall values w) from the tracers:
// mass-weighted per cell, or
// with trilinear weights when linear_interpolation. A cell without tracer
// mass takes the sums of the smallest box around it that has some. Process 0
// reports the ranges unless quiet. Collective.
void tracers_to_t(const TracerStore& ts, const FView<double, 4>& t, const WallValues& w, int nx, int ny, int nz,
                  int nb, bool linear_interpolation);

// The value of the scalar field a (finest layout) at tracer record r of
// local block b: the value of its cell, or with linear_interpolation the
// trilinear value between the cell centres around it. Without
// ghost_points_set the weight stays in the interior below the lowest and
// above the highest centre of the domain. No communication.
double value_at_tracer(const double* r, const FView<const double, 4>& a, int b, int nx, int ny, int nz,
                       bool linear_interpolation, bool ghost_points_set);

// Adds the value of dt at each local tracer (its cell, or trilinear between
// the cell centres) to the tracer's temperature. Without ghost_points_set the
// weight stays in the interior below the lowest and above the highest centre
// of the domain. dt must hold valid ghosts where the weights reach them. No
// communication.
void adjust_tracer_t(TracerStore& ts, const FView<const double, 4>& dt, int nx, int ny, int nz, int nb,
                     bool linear_interpolation, bool ghost_points_set);

// Every record's temperature (all records of the store) := 0, then the
// trilinear value of t at each tracer. No communication.
void set_tracer_t(TracerStore& ts, const FView<const double, 4>& t, int nx, int ny, int nz, int nb);

// Sub-grid diffusion over the time step dt: relaxes every tracer's
// temperature towards the grid temperature t with the diffusion time of
// half a cell (from the face conductivities tcond, density rho and heat
// capacity cp), corrects the tracers by the difference between t and the
// field rebuilt from them, and overwrites t with the field rebuilt from the
// corrected tracers (wall values w). c is part of the calling sequence and
// not read. Collective.
void smooth_tracer_t(TracerStore& ts, const FView<double, 4>& t, const FView<const double, 5>& c,
                     const FView<const double, 4>& rho, const FView<const double, 5>& tcond,
                     const FView<const double, 4>& cp, const WallValues& w, int nx, int ny, int nz, int nb,
                     double dt);

}  // namespace orv
