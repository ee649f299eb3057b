// Air tracers at a free surface: with a sticky-air layer the space above
// the rock holds air tracers (type 6). free_surface_unmix puts air tracers
// that sank below the free surface back above it and rock tracers that rose
// above it back below it; air_ntracers_equalise keeps the number of air
// tracers of every cell at or above the surface near its target.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Type code of an air tracer.
inline constexpr double air_tracer_type = 6.0;

// c: composition field of the finest grid (its air field gives the surface
// height). An air tracer below 0.999 of its column's surface height goes to
// 1.001 of it, a rock tracer above 1.001 of it to 0.999 of it; tracers on
// the wrong side within that band are counted only. Process 0 reports both
// counts unless quiet. No effect unless tracers and air_layer are on.
// Collective.
void free_surface_unmix(TracerStore& ts, FView<const double, 5> c);

// Cells entirely below the free surface are left alone. Elsewhere the
// target number of air tracers is the cell's ideal tracer count (at least
// 5) times its air share: a cell holding more than 1.5 times the target
// loses random air tracers down to the target, a cell holding fewer than
// half of it gets copies of an air tracer at random positions in its air
// part up to the target. No effect unless tracers and air_layer are on.
// A process without any air tracer to copy ends the run. The draws are
// keyed by draw_step, the time step of this call (-1 before the first
// step), so a continued run draws what the uninterrupted run drew.
// Collective.
void air_ntracers_equalise(TracerStore& ts, FView<const double, 5> c, std::int64_t draw_step);

}  // namespace orv
