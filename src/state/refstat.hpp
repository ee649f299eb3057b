// Run-wide record `refstat`: the keys of parameter group refstate, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct refstat_t {
};

inline refstat_t refstat;

}  // namespace orv
