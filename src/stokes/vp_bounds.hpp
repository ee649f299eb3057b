// Bounds of the per-level arrays the multigrid solver allocates for itself,
// from a level's local sizes.
#pragma once

#include <array>
#include <string>
#include <type_traits>

#include "base/farray.hpp"
#include "base/fatal.hpp"

namespace orv {

// Velocity-pressure layout (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4).
inline std::array<Range, 5> level_vp_bounds(int nx, int ny, int nz, int nb) {
  return {Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, nb}, Range{1, 4}};
}

// Scalar layout (-1:nx, -1:ny, -1:nz, 1:nb).
inline std::array<Range, 4> level_scalar_bounds(int nx, int ny, int nz, int nb) {
  return {Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
}

// Ends the run naming `routine` when view v does not have bounds b.
template <class T, int R>
void check_bounds(const FView<T, R>& v, const std::type_identity_t<std::array<Range, R>>& b, const char* routine) {
  for (int d = 0; d < R; ++d)
    if (v.lbound(d + 1) != b[d].lo || v.ubound(d + 1) != b[d].hi)
      fatal_abort(std::string("ERROR in ") + routine + ": field bounds do not match the level");
}

}  // namespace orv
