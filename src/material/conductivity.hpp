// Thermal conductivity on the faces of the cells, where the energy equation
// conducts heat: the conductivity lookup for the mean state of the two cells
// of each face, optionally with the extra conductivity of partially molten
// material.
#pragma once

#include "base/farray.hpp"

namespace orv {

// Conductivity addition of melt fraction f: rises smoothly from about 0
// below f = 0.35 to magma_tcond_max - 1 above it.
double tcond_magma(double f);

// Fills tcond (x, y, z, block, component) on this process's block, ghosts
// included: components 1, 2, 3 the conductivity on the low x, y and z face
// of each cell; with magma_effective_tcond components 4, 5, 6 the magma term
// of the same faces, added into 1 to 3 at the end (and process 0 prints the
// extremes of the magma term unless quiet). The ghost values of t, c and f
// must be current.
void calc_tcond(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny,
                int nz, int nb, const FView<double, 5>& tcond);

}  // namespace orv
