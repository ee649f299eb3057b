// Run-wide record `meltstuff`: the keys of parameter group melt, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct meltstuff_t {
};

inline meltstuff_t meltstuff;

}  // namespace orv
