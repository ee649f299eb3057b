// Run-wide record `phase_change`: the keys of parameter group phase, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct phase_change_t {
};

inline phase_change_t phase_change;

}  // namespace orv
