// Run-wide record `control`: the keys of parameter group switches, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct control_t {
};

inline control_t control;

}  // namespace orv
