// Run-wide record `postpro`: the keys of parameter group postprocessing, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct postpro_t {
};

inline postpro_t postpro;

}  // namespace orv
