// Vertical displacement of the columns under eruption and intrusion: the
// rock above sinks into the space left by melt that leaves a cell, an
// intrusion layer lifts the rock above it; the grid temperature moves with
// the displacement and takes the temperature of the intruded melt.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Per-column results of the displacement.
struct IntrusionLayer {
  FArray<double, 3> zhint, zlint;  // (0:nx-1, 0:ny-1, 1:nb) heights of top and bottom of the layer, domain_depth without one
  FArray<double, 3> edmin, edmax;  // (-1:nx, -1:ny, 1:nb) depth range of the eruption deposit
};

// Bounds of uz and dv: (1:2, -1:nx, -1:ny, -1:nz, 1:nb) of g.
std::array<Range, 5> displacement_layout(const geominfo& g);

// Places the intrusion layer of every column with intruded mass (intruda,
// (0:nx-1, 0:ny-1, 1:nb)) by intrude_position, writes minus the covered
// fraction of each cell's height into dv component 2, and integrates the
// displacement uz of every horizontal face bottom to top from the mass
// fractions dv component 1 removed, passing the face layer from process to
// process up the column. rho: density; crthick: crust-base depth per column
// (layer_layout). An unknown intrude_position ends the run on every
// process. Collective over the column.
IntrusionLayer calc_vertical_displacement_eruption_intrusion(FView<const double, 4> rho, FView<const double, 3> intruda,
                                                            FView<const double, 3> crthick, FView<double, 5> dv,
                                                            FView<double, 5> uz, const geominfo& g);

// Moves the temperature t with the total displacement uz (components 1 and
// 2) by upwind steps, as many as the largest displacement in cells demands,
// with the adiabatic change of the moved rock; c and f are the composition
// and melt fields read by the adiabatic term. Both vertical ghost layers of
// t are refreshed before every sub-step, and the ghost above the top of the
// domain holds the surface temperature of the wall values w. Nothing when
// the temperature rides on the tracers. Collective.
void compact_tfield(FView<double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                    FView<const double, 5> uz, const geominfo& g, const WallValues& w);

// Mixes the potential temperature tin of each column's intruded melt into
// the cells of t that the layer zlin..zhin covers, by the covered share of
// their height. Nothing when the temperature rides on the tracers.
void intrude_tfield(FView<double, 4> t, FView<const double, 3> zlin, FView<const double, 3> zhin,
                    FView<const double, 3> tin, const geominfo& g);

}  // namespace orv
