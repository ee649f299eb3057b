// Text table of a surface array: one line per surface point with its
// horizontal coordinates (counted from the first cell's lower edge) and its
// values, in the layout any plotting tool reads.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Writes cs(1:nval, -1:nx, -1:ny, 1:nb) of the level g (interior points
// only) to the file stem + suffix + five-digit frame number + ".dat" on
// process 0, each record in the format (5es14.5): x (and y in a 3-D run),
// then the nval values; a 2-D run gives its single coordinate. Blocks one
// after another. Collective over each horizontal layer of processes.
void write_ascii_2dfields(const std::string& name_stem, const std::string& cen, int inum,
                          const FView<const double, 4>& cs, const geominfo& g);

}  // namespace orv
