// The walk over the cells a process owns on a grid level: every cell of its
// sub-block, on the Yin-Yang grid only the owned part of each row.
#pragma once

#include "state/geominfo.hpp"

namespace orv {

// Calls f(ix, iy, iz, ib) for every owned cell of layers iz0..iz1 of level
// g, in the order block, layer, row, cell.
template <class F>
void each_owned_cell(const geominfo& g, int iz0, int iz1, F&& f) {
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = iz0; iz <= iz1; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) f(ix, iy, iz, ib);
}

// The same over every layer of the level.
template <class F>
void each_owned_cell(const geominfo& g, F&& f) {
  each_owned_cell(g, 0, g.nzpn - 1, f);
}

}  // namespace orv
