// Magma-enhanced conductivity: the convective share of the face
// conductivities of a molten mantle (components 4..6 of tcond, contained in
// the totals 1..3). The share of a z-face is limited by what the column
// above it can pass to the surface and by the surface's radiative loss; the
// horizontal shares follow from the z-face shares around them.
//
// The rewriting of the shares from the melt fraction and the adiabatic
// source term need the wet adiabat of the melting subsystem; start-up
// refuses magma_effective_tcond until it exists.
#pragma once

#include "base/farray.hpp"

namespace orv {

// tcond (-1:nx, -1:ny, -1:nz, 1:nb, 1:6), W/(m K). Limits components 6 and 3,
// then rebuilds 4, 5 and 1, 2 from component 6. Needs whole columns on this
// process and one block; stops otherwise.
void limit_interior_tcond_magma(const FView<double, 5>& tcond, int nx, int ny, int nz, int nb);

}  // namespace orv
