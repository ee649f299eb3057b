// Published colour maps used by the image palettes, as tables of red, green
// and blue in 0 to 1.
#pragma once

#include <array>

namespace orv {

// The viridis and plasma maps, 256 entries each, entry 0 first.
extern const std::array<std::array<double, 3>, 256> viridis_table;
extern const std::array<std::array<double, 3>, 256> plasma_table;

}  // namespace orv
