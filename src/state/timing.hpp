// Run-wide record `timing`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct timing_t {
};

inline timing_t timing;

}  // namespace orv
