// Run-wide record `tracerstuff`: the keys of parameter group tracersin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct tracerstuff_t {
};

inline tracerstuff_t tracerstuff;

}  // namespace orv
