// Run-wide record `init`: the keys of parameter group t_init, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct init_t {
};

inline init_t init;

}  // namespace orv
