// Run-wide record `comppars`: the keys of parameter group compin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct comppars_t {
};

inline comppars_t comppars;

}  // namespace orv
