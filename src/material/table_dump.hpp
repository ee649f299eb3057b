// Text dump of one end-member's property tables, for inspection with other
// tools: nothing in a run calls it.
#pragma once

#include "base/farray.hpp"

namespace orv {

// Writes, in the working directory, "z.dat" (the depth axis of the loaded
// tables on one line), "T.dat" (the temperature axis), then "rho.dat",
// "Bs.dat", "G.dat", "H.dat", "ealpha.dat" and "dHdT.dat" with the given
// tables (depth node, temperature node), one line per depth node, in the
// format (10000es14.4). Existing files are overwritten.
void matlab_write(const FArray<double, 2>& rho, const FArray<double, 2>& bs, const FArray<double, 2>& g,
                  const FArray<double, 2>& h, const FArray<double, 2>& ealpha, const FArray<double, 2>& dhdt);

}  // namespace orv
