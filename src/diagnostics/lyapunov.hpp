// Local stretching rate of the flow, called the Lyapunov exponent of a
// cell: the largest eigenvalue of D D^T, D being the cell-centred velocity
// gradient (the square of D's largest singular value, rotation included).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// The exponent of the 3 x 3 gradient d (d[i][j] = dv_i/dx_j): the largest
// real part of the eigenvalues of d d^T. Prints a warning naming cell
// (ix, iy, iz, ib) when LAPACK returns complex eigenvalues; a LAPACK failure
// on this process ends the whole run.
double lyapunov_of_gradient(const double d[3][3], int ix, int iy, int iz, int ib);

// Every interior cell of lyap (scalar layout of g; other bounds end the
// run) gets the exponent of its cell; ghost cells keep their values.
// Process 0 prints the volume mean and the maximum over the domain unless
// quiet. Collective over the mesh of g.
void lyapunov(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g, FView<double, 4> lyap);

}  // namespace orv
