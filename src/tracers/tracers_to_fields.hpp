// Composition and melt fields from the tracers: every tracer deposits its
// weight (its mass in ideal tracer masses) and its composition, melt,
// trace elements and grain size onto the cell that holds it (per-cell mode)
// or, with linear weights, onto the cell centres around it; the sums become
// mass-weighted averages, cells that no tracer reaches take the average of
// the nearest populated neighbourhood, and the fields get their halo values.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Rebuilds the composition fields c (1:ncompfields), with melting the melt
// fields f (1:nmeltfields), and with continents on tracers the continent
// number of each cell, cont_nrc (a scalar field), from the tracers of the
// store; rho gives the cell masses. linear_interpolation selects linear
// weights; use_cell_mass turns trace elements into amounts per cell mass.
// Sets cmass_error (the per-cent change of tracer_composition_mass from
// c_mass) and cf_used_lininterp of the store's budget; process 0 reports
// the ranges unless quiet. Collective.
void tracers_to_cf(TracerStore& ts, FView<double, 5> c, FView<double, 5> f, FView<const double, 4> rho, int nx,
                   int ny, int nz, int nb, bool linear_interpolation, bool use_cell_mass, FView<double, 4> cont_nrc);

// Mass of composition field 1 (plus melt field 1 with melting) that the
// tracers carry: each tracer's mass times its share of those fields, the
// Yin-Yang copies of the other block's tracers left out
// (tracer_census_weight); with tracers
// only in a layer, the tracers' mass. Collective.
double tracer_composition_mass(const TracerStore& ts);

}  // namespace orv
