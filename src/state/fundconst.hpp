// Run-wide record `fundconst`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct fundconst_t {
};

inline fundconst_t fundconst;

}  // namespace orv
