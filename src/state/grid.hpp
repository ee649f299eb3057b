// Run-wide record `grid`: the keys of parameter group geometry, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct grid_t {
};

inline grid_t grid;

}  // namespace orv
