// Felsic-crust (TTG) sources: cells of wet basalt whose pressure and
// temperature lie in one of the two windows where it can melt to
// tonalite-trondhjemite-granodiorite crust are marked in a class field, and
// each process writes pressure, temperature, water, basalt and class of its
// cells to a text file per frame. A diagnostic only; nothing else reads it.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Class of one point, temperature t (K) and pressure p (Pa), water and
// basalt fractions h2o and basalt: 1 in window 1 at p up to 1 GPa, 2 in
// window 1 above, 3 in window 2 (window 1 tested first), 0 otherwise or
// unless both fractions exceed 0.5.
int ttg_class(double t, double p, double h2o, double basalt);

// Fills the interior cells of ttgsource (scalar layout of g) with the class
// of each cell from the temperature t, the pressure (component 4 of u) and
// the composition c; ghost values are left alone. Without the water trace
// element or the basalt field the run stops (every process alike).
void checkttgformation(FView<double, 4> ttgsource, FView<const double, 4> t, FView<const double, 5> c,
                       FView<const double, 5> u, const geominfo& g);

// Writes "+hdf5/TTG_points_core<process>time<inum>" (both numbers in five
// digits): one free-format line per interior cell, blocks outermost, then
// x, y and z (z fastest), with pressure, temperature, water, basalt and
// class. The folder +hdf5 must exist; a file that cannot be written ends
// the run. No messages between processes.
void record_ttg_ascii(FView<const double, 4> ttgsource, FView<const double, 4> t, FView<const double, 5> c,
                      FView<const double, 5> u, const geominfo& g, int inum);

}  // namespace orv
