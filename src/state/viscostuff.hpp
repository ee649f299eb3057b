// Run-wide record `viscostuff`: the keys of parameter group viscosity, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct viscostuff_t {
};

inline viscostuff_t viscostuff;

}  // namespace orv
