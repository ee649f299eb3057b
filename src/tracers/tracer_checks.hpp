// Guards of the tracer store: tracers outside the domain or outside their
// process's sub-block are put back onto its boundary with a warning, and
// the census counts the tracers of every type class.
#pragma once

#include <array>

#include "tracers/tracer_store.hpp"

namespace orv {

// Pulls tracers that left the global domain back onto its boundary (only on
// the sides this process touches). Local.
void check_tracers(TracerStore& ts);

// Pulls tracers that lie outside this process's sub-block by more than
// 1e-6 domain_depth back onto the sub-block boundary. Local.
void check_int_tracers(TracerStore& ts);

// Weight of record r of local block ibl in the mass sums of the checks: 1,
// except on the Yin-Yang grid for a copy of a tracer that the other block
// holds (flag "Overlap" 1), which counts 0: every tracer counts once.
double tracer_census_weight(const double* r, int ibl);

// Census classes, in the order of the printed lines.
inline constexpr int ntracer_classes = 14;

// Class (0-based, table order) of a type value.
int tracer_type_class(double t);

// Counts the tracers of every class over all processes and prints the
// census; a tracer of no class ends the run on every process after the
// census. Does nothing without tracers_everywhere. Collective.
std::array<int, ntracer_classes> count_tracer_types(const TracerStore& ts);

}  // namespace orv
