// Allocation and release of the arrays of a grid record.
#pragma once

#include "state/geominfo.hpp"

namespace orv {

// Allocates the arrays of g from its counts nxpn, nypn, nzpn, nnx, nny, nnz,
// nnb (set beforehand). Does nothing when g is already allocated. The
// colatitude metric exists in spherical runs only, the Yin-Yang tables in
// Yin-Yang runs only; the owned-range tables exist for every shape.
void allocate_geominfo(geominfo& g);

// Releases the arrays and the four communicators of g. Does nothing when g
// is not allocated.
void deallocate_geominfo(geominfo& g);

}  // namespace orv
