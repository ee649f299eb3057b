// Velocity of the solved flow at an arbitrary point of this process's
// sub-block of the finest grid, from the staggered face velocities: a
// trilinear rule and a second-order rule, and the dispatcher that chooses
// between them by tracers_interp2ord. No communication; a point outside the
// sub-block gets the velocity of the nearest point inside it. At a face
// that another process holds, the rules read the ghost layer the halo update
// filled, as they read the neighbouring cells on one process; only the
// domain's own walls take the wall rules (the top wall's extrapolation, the
// last face's linear value). Positions are computed from global indices, so
// a point gets the same velocity on any process layout.
//
// A point is (x, y, z) in the grid's own coordinates: x and y offsets along
// the horizontal axes from the grid origin (angles in curved geometries), z
// the height above the bottom wall. b is the local block (1..nb); v the
// velocity-pressure field of the finest grid; vi receives (vx, vy, vz).
#pragma once

#include <array>

#include "base/farray.hpp"

namespace orv {

void v_i(double x, double y, double z, int b, const FView<const double, 5>& v, int nx, int ny, int nz, int nb,
         std::array<double, 3>& vi);

// Trilinear between the 8 surrounding positions of each component.
void v_i1(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int nx, int ny, int nz, int nb,
          std::array<double, 3>& vi);

// Three-point rule along each component's own direction over the nearest
// face, bilinear across it.
void v_i2spline(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int nx, int ny, int nz,
                int nb, std::array<double, 3>& vi);

// The velocity around this sub-block for tracer moves: vx, vy, vz read
// `cells` cells past every face that another process holds, or up to the
// ghost layer beyond the domain's wall where that is nearer (a one-cell
// ghost layer at the sub-block's own walls), gathered from as many
// processes along each axis as that takes; so the stage points of a move
// that reaches that far past the sub-block get the velocity one process
// holding the whole grid would give them. Built by velocity_window, which
// is collective over the processes of the finest grid.
struct VelocityWindow {
  FArray<double, 5> v;  // (x, y, z, local block, component 1..3)
  int lo[3] = {-1, -1, -1}, hi[3] = {0, 0, 0};  // readable local cells and faces per axis
  bool wall_lo[3] = {true, true, true}, wall_hi[3] = {true, true, true};  // the range ends at a domain wall
};

// Cells a window reads past a face between processes by default: enough
// for every stage point within one and a half cells (horizontally) or two
// layers (vertically) of the sub-block.
constexpr int velocity_window_cells = 4;

// The window of the velocity-pressure field u of the finest grid, whose
// ghost layer is current.
VelocityWindow velocity_window(const FView<const double, 5>& u, int cells = velocity_window_cells);

// v_i on a window: the point is limited to the window's reach (the domain's
// walls, or `cells` - 2.5 cells and `cells` - 2 layers past a face between
// processes).
void v_i(double x, double y, double z, int b, const VelocityWindow& w, std::array<double, 3>& vi);

// The value of a vertical cell-column field at the point: no horizontal
// interpolation (the point takes its column's values), linear in z between
// the two values around it. vz is a scalar-shaped field of which block b is
// read; ipos 0 when its values sit on the walls (k = wall below cell k), 1
// at the cell centres. A point outside the process's vertical range by more
// than a ten-thousandth of a cell, or another ipos, ends the run.
double v_i_zonly(double x, double y, double z, const FView<const double, 4>& vz, int b, int ipos, int nx, int ny,
                 int nz);

}  // namespace orv
