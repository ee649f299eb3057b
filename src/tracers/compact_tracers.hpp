// Vertical moves of the tracers when melt compacts the matrix: each tracer
// that is not a transport tracer follows the displacement of the material
// at its position, with the adiabatic temperature change when tracers carry
// temperature in a compressible run. Also the translation of one tracer into
// the temperature, composition and melt vectors that the material-property
// routines take for a single point.
#pragma once

#include <span>

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// zd: vertical displacement of the material at the horizontal cell faces
// (index k the face below cell k; positive upward) of this melting step; t
// the temperature, c the composition fields, f the melt fields of the
// finest grid. Moves every tracer of every local block (erupting and
// intruding ones excepted), then hands tracers that left this process's
// vertical range to the process above or below. Collective.
void compact_tracers(TracerStore& ts, const FView<const double, 4>& zd, const FView<const double, 4>& t,
                     const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny, int nz,
                     int nb);

// Temperature t, composition c (ncompfields entries) and melt f
// (nmeltfields entries) of record i of local block b. A type that has no
// composition field in this run leaves its entry out; a type code outside
// the table ends the run. Local.
void tracer_to_tcf(const TracerStore& ts, int i, int b, double& t, std::span<double> c, std::span<double> f);

}  // namespace orv
