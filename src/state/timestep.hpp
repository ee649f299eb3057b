// Run-wide record `timestep`: the keys of parameter group timein, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct timestep_t {
};

inline timestep_t timestep;

}  // namespace orv
