// Vertical segregation of melt from the solid matrix: Darcy flow of a
// two-phase mixture with no net volume flux. For every partially molten
// cell the solid moves at vs = -(drho * darcy_coeff * (1 - F) * F^2) and the
// melt at vm = -vs * (1 - F) / F (F the cell's rock melt fraction, drho the
// solid minus melt density), so F vm + (1 - F) vs = 0. Velocities belong to
// cell centres, positive upwards.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Solid and melt velocity of one cell.
struct SegregationVelocity {
  double vs = 0, vm = 0;
};

// The velocities of a cell with melt fraction F (0 < F) and density
// contrast drho under Darcy coefficient darcy.
SegregationVelocity segregation_velocity(double drho, double darcy, double F);

// Fills vm and vs (scalar layout, ghosts included) from the melt fractions
// f, the compositions c and the temperature t; zero everywhere without
// melt_segregation. Cells whose tracers show melt and solid already apart
// do not segregate. The walls: side ghosts copy their neighbour, the ghost
// layers below the bottom and above the top mirror it, so that no melt
// leaves through the top or bottom. Collective (one halo update).
void meltvelocity(FView<const double, 5> f, FView<const double, 5> c, FView<const double, 4> t, FView<double, 4> vm,
                  FView<double, 4> vs, const TracerStore& ts, int nx, int ny, int nz, int nb);

// Ghost values of vm and vs from the owned cells: vs by the halo update and
// the wall rule above, vm from each ghost's vs and melt fraction, mirrored
// or copied where that ghost holds no melt. Collective (one halo update).
void segregation_velocity_ghosts(FView<const double, 5> f, FView<double, 4> vm, FView<double, 4> vs, int nx, int ny,
                                 int nz, int nb);

// Sets vs of an owned cell to zero when its tracers show it segregated:
// with vs < 0 (melt rising) when the lowest molten tracer lies above the
// highest solid one, with vs > 0 when the lowest solid tracer lies above
// the highest molten one, and in any case when the cell holds no tracer.
void zero_vs_if_cell_already_segregated(FView<double, 4> vs, const TracerStore& ts, int nx, int ny, int nz, int nb);

}  // namespace orv
