// Run-wide record `io`: the keys of parameter group ioin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct io_t {
};

inline io_t io;

}  // namespace orv
