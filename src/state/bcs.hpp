// Run-wide record `bcs`: the keys of parameter group boundaries, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct bcs_t {
};

inline bcs_t bcs;

}  // namespace orv
