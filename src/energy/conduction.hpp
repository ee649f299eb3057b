// Conduction term of the energy equation: the divergence of the conductive
// heat flux k grad T of one cell, by finite volumes on the staggered grid,
// in every geometry (spherical: colatitude, longitude, radius; cylindrical:
// angle and radius; Cartesian, with the axisymmetric variant).
//
// The operator is written as neighbour weights: div(k grad T) of cell c is
// the sum over its six neighbours j of w_j (T_j - T_c). The same weights give
// the explicit stability limit (their sum is the operator's diagonal).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Metric factors of one layer iz of grid record g (its own spacings, radii
// and widths), computed once before the layer's cells.
struct ConductionLayer {
  int iz = 0;
  double d2x = 0, d2y = 0;           // 1/dx^2, 1/dy^2 (cylindrical: 1/(dx rc)^2)
  double d1zc = 0, d1zp = 0, d1zm = 0;  // inverse thickness; inverse centre distances above and below
  double rc = 1, rp = 1, rm = 1;     // radii of the centre, the upper and the lower wall
};

ConductionLayer conduction_layer(const geominfo& g, int iz);

// Weights of the six neighbours of cell (ix, iy, iz, ib): x minus and plus,
// y minus and plus, z below and above.
struct ConductionWeights {
  double xm = 0, xp = 0, ym = 0, yp = 0, zm = 0, zp = 0;
  double sum() const { return xm + xp + ym + yp + zm + zp; }
};

// tcond: face conductivities (components 1..3 the low x, y and z faces).
// axisymmetric_rings: in axisymmetric runs the x faces conduct in proportion
// to their distance from the axis (the implicit system keeps the plain
// Cartesian weights).
ConductionWeights conduction_weights(const ConductionLayer& L, const geominfo& g, const FView<const double, 5>& tcond,
                                     int ix, int iy, int ib, bool axisymmetric_rings = true);

// div(k grad T) of cell (ix, iy, L.iz, ib) of temperature a (ghost values
// used as they stand).
inline double conduction_term(const ConductionWeights& w, const FView<const double, 4>& a, int ix, int iy, int iz,
                              int ib) {
  const double tc = a(ix, iy, iz, ib);
  return w.xp * (a(ix + 1, iy, iz, ib) - tc) + w.xm * (a(ix - 1, iy, iz, ib) - tc) +
         w.yp * (a(ix, iy + 1, iz, ib) - tc) + w.ym * (a(ix, iy - 1, iz, ib) - tc) +
         w.zp * (a(ix, iy, iz + 1, ib) - tc) + w.zm * (a(ix, iy, iz - 1, ib) - tc);
}

}  // namespace orv
