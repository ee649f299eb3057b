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

// Bounds of the viscosity field and of a strain-rate or stress tensor field
// of a level whose local sizes are nx, ny, nz, nb (the other layouts are in
// parallel/field_layout.hpp).
std::array<Range, 5> visc_field_bounds(int nx, int ny, int nz, int nb);    // (-1:n, ..., 1:nb, 1:nviscpoints)
std::array<Range, 5> tensor_field_bounds(int nx, int ny, int nz, int nb);  // (-1:n, ..., 1:nb, 1:9)

}  // namespace orv
