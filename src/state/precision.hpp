// Run-wide record `precision`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct precision_t {
};

inline precision_t precision;

}  // namespace orv
