// The free surface under a sticky-air layer: the height of the air-rock
// interface in every column, and the cells above a given surface.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// c: composition field on the finest grid g (its air field c_air is read);
// zfs (-1:nx, -1:ny, 1:nb) receives, in every column, ghost columns
// included, the height above the bottom of the domain where the air
// fraction crosses one half (strict tests: a cell of exactly one half is not
// air), the topmost such crossing of the column, shifted so that the
// area-weighted mean over the interior columns is the nominal surface
// height domain_depth - air_thickness. Each crossing between two cells
// belongs to the process that holds the upper cell, so the result is the
// same on every process layout and every process of a column holds it.
// A column without air on top of rock stops the run. Collective; process 0
// prints the mean and its correction unless quiet.
void free_surface_topography(FView<const double, 5> c, const geominfo& g, FView<double, 3> zfs);

// vacuum := 1 in the owned cells whose centre lies above zsurface of their
// column, 0 everywhere else. Local.
void flag_vacuum_cells(FView<const double, 3> zsurface, const geominfo& g, FView<double, 4> vacuum);

}  // namespace orv
