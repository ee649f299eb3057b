// Run-wide record `contstuff`: the keys of parameter group continents, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct contstuff_t {
};

inline contstuff_t contstuff;

}  // namespace orv
