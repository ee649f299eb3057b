// Run-wide record `multig`: the keys of parameter group multi, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct multig_t {
};

inline multig_t multig;

}  // namespace orv
