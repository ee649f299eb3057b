// Run-wide record `iterpars`: the keys of parameter group iteration, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct iterpars_t {
};

inline iterpars_t iterpars;

}  // namespace orv
