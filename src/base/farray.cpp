#include "base/farray.hpp"

#include "base/fatal.hpp"

namespace orv {

void farray_bounds_failure(int dim, long index, int lo, int hi) {
  fatal_abort("ERROR: array index " + std::to_string(index) + " of dimension " + std::to_string(dim) +
              " outside its bounds " + std::to_string(lo) + ":" + std::to_string(hi));
}

void farray_size_failure() { fatal_abort("ERROR: array too large to allocate (element count overflows)"); }

}  // namespace orv
