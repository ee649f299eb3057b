// Power-of-two domain decomposition and the process layout of a grid level
// (parallel/virtual_grid.hpp applies them to the finest grid at start-up).
#pragma once

#include "state/geominfo.hpp"

namespace orv {

// Splits a global grid of nx*ny*nz cells and nb blocks over ncpus processes
// by repeated halving; returns the process counts per direction and over
// the blocks in ncx, ncy, ncz, ncb. Collective only in its error path.
void parallel_decompose(int nx, int ny, int nz, int nb, int ncpus, int& ncx, int& ncy, int& ncz, int& ncb);

// Node table, own coordinates, global offsets and side flags of record g
// from its counts nnx..nnb, nxpn..nbpn and its rank me.
void fill_nodeno_bcs(geominfo& g);

}  // namespace orv
