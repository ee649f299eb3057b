// The tracer store of a run: every tracer's record (position, composition,
// trace elements, ...) of each local block. The main program owns one
// TracerStore and passes it by reference, like the fields, to the routines
// that create, move, write and read tracers; the tracer settings stay in the
// record tracerstuff.
#pragma once

#include "base/farray.hpp"

namespace orv {

struct TracerStore {
  FArray<double, 3> tra;  // (slot, record, local block)
};

}  // namespace orv
