// Run-wide record `plotpars`: the keys of parameter group plot, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct plotpars_t {
};

inline plotpars_t plotpars;

}  // namespace orv
