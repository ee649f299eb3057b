// Message buffers of the halo exchange and of the Yin-Yang overlap fill:
// scratch of those routines alone, held by this process's exchange, not by
// a level's grid record (which is a description of the level, and for the
// finest level part of the read-only settings). Within one call every value
// is written before it is read, and no exchange runs inside another, so
// nothing passes from one exchange to the next and one set serves every
// level. A buffer only grows: the exchange, which runs in every multigrid
// sweep, allocates nothing once it has seen the largest plane.
#pragma once

#include <vector>

namespace orv {

struct HaloBuffers {
  std::vector<double> sendm, recvm, sendp, recvp;  // planes to and from the minus and plus neighbours
  std::vector<double> overlap;                     // interpolated Yin-Yang overlap values of both slots
};

// The exchange's buffers on this process.
HaloBuffers& halo_buffers();

}  // namespace orv
