// Cell indices of tracer positions, shared by the store, the exchange, the
// checks and every routine that maps tracers onto grid cells, so that they
// all agree on who owns a point and which cell holds it.
#pragma once

#include <algorithm>
#include <cmath>

#include "parallel/utilities.hpp"
#include "state/grid.hpp"

namespace orv {

// floor(x / d) as an integer, limited to a range that any grid index table
// can be clamped from (a NaN position counts as far above).
inline int floor_cell(double x, double d) {
  const double c = std::floor(x / d);
  if (!(c < 1e9)) return 1000000000;
  if (c < -1e9) return -1000000000;
  return static_cast<int>(c);
}

// Global cell of a horizontal position: a point on a cell face belongs to
// the cell above it, except a point on the domain's far side (x = width),
// which belongs to the last cell.
inline int global_tracer_cell(double x, double d, int ntot, double width) {
  const int c = floor_cell(x, d);
  return (c >= ntot && x <= width) ? ntot - 1 : c;
}

// Local cell (finest grid, this process's sub-block) of a tracer record
// whose first three slots are x, y, z. Horizontally the ownership rule
// above, counted from the sub-block's first cell; a tracer outside its
// sub-block (which the exchange does not leave) is limited to the ghost
// layer -1..n, whose values the halo update overwrites. Vertically the last
// cell whose lower wall lies strictly below z, limited to 0..nz-1: a tracer
// on a wall belongs to the cell below it, one below the lowest wall to the
// lowest cell.
struct TracerCell {
  int ix = 0, iy = 0, iz = 0;
};
TracerCell tracer_cell(const double* r);

// The same cell with the horizontal indices limited to the interior cells
// 0..n-1 (for per-cell lists, which only interior cells own).
TracerCell tracer_cell_interior(const double* r);

// Linear (trilinear) weights of a tracer over the cell centres around it.
// Horizontally the pair of centres that brackets the position, vertically
// the pair of layer centres. A horizontal pair that leaves the domain (on
// the Yin-Yang shell: the owned cells of the sub-block) collapses onto the
// tracer's own cell (keeping its weights, so they still sum to 1), and the
// vertical pair is limited to the layers above the bottom and below the
// top. A corner may thus lie in the ghost layer next to a neighbouring
// process: a deposit adds those sums into that process's cells
// (add_ghost_sums), so that every cell collects the same tracers on any
// process layout.
struct LinearStencil {
  int jx0 = 0, jx1 = 0, jy0 = 0, jy1 = 0, jz0 = 0, jz1 = 0;
  double xint = 0, yint = 0, zint = 0;
  // The fractions are within their ranges ([-1e-5, 1.00001] horizontally,
  // [0, 1] vertically); a tracer outside its sub-block fails this.
  bool plausible = true;
};
LinearStencil linear_stencil(const double* r);

// Prints the stencil of tracer i (record r) that failed the plausibility
// test, under the label of the calling routine (`who` interp error).
void report_implausible_stencil(const char* who, int i, const double* r, const LinearStencil& s);

// Calls f(jx, jy, jz, weight) for each corner of the stencil: eight in
// 3-D, four in a 2-D x-z or y-z grid (the other index 0), in the order of
// the z pair outermost, then y, then x (lower index first).
template <class F>
void for_each_corner(const LinearStencil& s, bool twod_xz, bool twod_yz, F&& f) {
  const double wx[2] = {1 - s.xint, s.xint}, wy[2] = {1 - s.yint, s.yint}, wz[2] = {1 - s.zint, s.zint};
  const int jx[2] = {s.jx0, s.jx1}, jy[2] = {s.jy0, s.jy1}, jz[2] = {s.jz0, s.jz1};
  if (twod_xz) {
    for (int c = 0; c < 2; ++c)
      for (int a = 0; a < 2; ++a) f(jx[a], 0, jz[c], wx[a] * wz[c]);
  } else if (twod_yz) {
    for (int c = 0; c < 2; ++c)
      for (int b = 0; b < 2; ++b) f(0, jy[b], jz[c], wy[b] * wz[c]);
  } else {
    for (int c = 0; c < 2; ++c)
      for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a) f(jx[a], jy[b], jz[c], wx[a] * wy[b] * wz[c]);
  }
}

// Local layer that holds height z: the largest k in 0..nz-1 whose lower
// wall lies below z, 0 at or below the bottom wall.
inline int tracer_layer(double z, int nz) { return justbelow(z, nz, &grid.zl(0, 0), 2); }

// Upper member j of the pair of layer centres (j-1, j) around height z:
// zl(1, j-1) < z <= zl(1, j), 0 at or below the centre of the lower ghost
// layer, nz above the centre of the top layer.
inline int tracer_centre_pair(double z, int nz) { return std::min(justbelow(z, nz + 1, &grid.zl(1, -1), 2), nz); }

}  // namespace orv
