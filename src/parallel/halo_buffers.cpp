/*
 * Owns the single buffer set that callers share by reference.
 */
#include "parallel/halo_buffers.hpp"

namespace orv {

HaloBuffers& halo_buffers() {
  // Built empty on the first call; later calls keep its growth.
  static HaloBuffers buffers;
  return buffers;
}

}  // namespace orv
