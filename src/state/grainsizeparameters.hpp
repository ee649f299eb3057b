// Run-wide record `grainsizeparameters`: the keys of parameter group grainsize, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct grainsizeparameters_t {
};

inline grainsizeparameters_t grainsizeparameters;

}  // namespace orv
