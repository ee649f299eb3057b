// Differences of the staggered velocity field: the strain-rate tensor, the
// velocity gradient, the deviatoric stress, their second invariants and the
// 2-D x-z strain rate and rotation, on the finest grid.
//
// Tensor fields hold 9 components (x, y, z, block, k) over the cell-field
// extents, T(i, j) in component k = i + 3(j - 1). Diagonal components of
// index (ix, iy, iz) belong to the centre of that cell; xy to the edge of
// x-face ix and y-face iy (at the height of the cell centre), xz to the edge
// of x-face ix and z-face iz, yz to the edge of y-face iy and z-face iz. In
// spherical grids x, y, z are colatitude, longitude and radius.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Strain-rate tensor of u (every value written; zero where nothing is computed).
void calc_edot_tensor(FView<const double, 5> u, FView<double, 5> edoten, const geominfo& g);
// Velocity gradient dv(i, j) = dv_i/dx_j, (x, y, z, block, i, j).
void calc_velgradient(FView<const double, 5> u, FView<double, 6> dv, const geominfo& g);
// Second invariant sqrt(1/2 T'ij T'ij) of the deviatoric part at cell
// centres (edge components averaged to the centre); ghost layer refreshed.
// Collective.
void tensor_2nd_invariant(FView<const double, 5> t, FView<double, 4> t2nd, const geominfo& g);
// Turns a strain-rate tensor into the deviatoric stress in place, each
// component times twice the viscosity of its slot.
void edot_to_stress(FView<double, 5> t, FView<const double, 5> eta, const geominfo& g);
// Deviatoric stress tensor.
void calc_stress_tensor1(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 5> s, const geominfo& g);
// Second invariants of deviatoric stress and strain rate, with their global
// statistics printed by process 0 unless quiet. Collective.
void calc_stress_edot(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 4> stress,
                      FView<double, 4> edot, const geominfo& g);
// Strain-rate invariant and its volume mean, statistics printed on request. Collective.
void calc_edot(FView<const double, 5> u, FView<double, 4> edot, double& edotmean, const geominfo& g, bool writestats);
// 2-D x-z runs: exx at the centre, exz and the rotation wxz at the xz edge
// (x, y, z, block, 1..3). Collective.
void calc_exx_exz_wxz(FView<const double, 5> u, FView<double, 5> e, const geominfo& g);

// Global statistics line: label, then min, volume mean and max. Collective.
void print_field_stats(const char* label, FView<const double, 4> a, const geominfo& g, double* mean = nullptr);

}  // namespace orv
