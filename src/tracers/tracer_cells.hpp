// Cell indices of tracer positions, shared by the store, the exchange and
// the checks so that they all agree on who owns a point.
#pragma once

#include <cmath>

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

}  // namespace orv
