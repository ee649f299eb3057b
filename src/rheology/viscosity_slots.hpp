// Layout of the viscosity field (x, y, z, block, slot): which slot holds the
// cell-centre, edge, momentum-diagonal, continuity and strain-share values.
// Every reader addresses slots through the names in record viscostuff.
#pragma once

#include <array>
#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Fixes the slot numbers and nviscpoints of viscostuff from the switches
// aniso_visc_shear, aniso_visc_normal (cleared without aniso_visc_shear),
// diffusion_creep, dislocation_creep and plasticity (the strain-share slot
// eratio exists only when diffusion creep is combined with dislocation creep
// or plasticity).
void set_viscosity_slots();

// Bounds of the fields of a level whose local sizes are nx, ny, nz, nb.
std::array<Range, 5> visc_field_bounds(int nx, int ny, int nz, int nb);    // (-1:n, ..., 1:nb, 1:nviscpoints)
std::array<Range, 4> cell_field_bounds(int nx, int ny, int nz, int nb);    // (-1:n, ..., 1:nb)
std::array<Range, 5> tensor_field_bounds(int nx, int ny, int nz, int nb);  // (-1:n, ..., 1:nb, 1:9)
std::array<Range, 5> vp_field_bounds(int nx, int ny, int nz, int nb);      // (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4)

// Ends the run with "ERROR in <routine>: ..." when a field's bounds differ
// from the expected ones.
[[noreturn]] void bounds_mismatch(const char* routine, int dim, Range have, Range want);
template <int R>
void require_bounds(const std::array<Range, R>& have, const std::array<Range, R>& want, const char* routine) {
  for (int d = 0; d < R; ++d)
    if (have[d].lo != want[d].lo || have[d].hi != want[d].hi) bounds_mismatch(routine, d + 1, have[d], want[d]);
}

}  // namespace orv
