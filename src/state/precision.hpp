// Run-wide record `precision`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct precision_t {
  bool write_32bit_precision = false;  // key of group ioin
  // derived
};

inline precision_t precision;

}  // namespace orv
