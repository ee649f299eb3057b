// Transport tracers for erupted and intruded melt: the share of a cell's
// melt that erupts or intrudes this step leaves its molten tracers and goes
// into two new tracers, one erupting and one intruding, each the
// mass-weighted mean of the cell's molten tracers (position, temperature,
// trace elements and every other slot) with its own mass and type. The
// tracer placement then carries them to the surface or the intrusion layer.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// ftot: rock melt fraction of every cell (scalar layout); df_ei: change of
// the melt fraction by eruption (component 1) and intrusion (component 2),
// negative where melt leaves (multi_layout with 2 components); nx, ny, nz,
// nb: local sizes of the finest grid. Every interior cell that loses melt
// takes the leaving share out of its molten tracers and adds an erupting
// tracer (eruption on) and an intruding tracer (intrusion on) at their mass
// centre. A cell losing melt without molten tracer mass is skipped with a
// warning. Process 0 prints the count and masses of the new tracers; the
// tracers left without mass are deleted. Collective.
void remove_erupta_intruda_continuoustra(TracerStore& ts, FView<const double, 4> ftot, FView<const double, 5> df_ei,
                                         int nx, int ny, int nz, int nb);

}  // namespace orv
