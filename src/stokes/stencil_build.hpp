// Shared pieces of the stencil builder (operator_stencils): what one build
// fetches once, the wall factors of a point, and the geometry and density
// steps that the builder calls in order. Internal to the builder's files.
#pragma once

#include <algorithm>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "stokes/stencils.hpp"

namespace orv::stencil_build {

struct Build {
  const CView5& eta;
  const View4& rho;  // working density (a copy of the caller's)
  const geominfo& g;
  int nx, ny, nz, nb;
  bool include_bcs;
  const StencilView& a;
  double xfac, yfac;  // 0 in the direction a 2-D run lacks
};

// Thickness of layer k and distance between the centres of layers k-1 and
// k; the upper neighbour's spacing is read at min(k+1, nz).
inline double hgt(const geominfo& g, int k) { return g.dz(0, k) + g.dz(1, k); }
inline double cdist(const geominfo& g, int k) { return g.dz(1, k - 1) + g.dz(0, std::min(k, g.nzpn)); }

// Factors of the shear viscosities of the edges of point (i, j, k) that lie
// on a wall, when the walls are folded in (all 1 otherwise). zm and zp are
// the Cartesian bottom and top factors; the spherical build rescales them.
struct WallFactors {
  double xm = 1, xp = 1, ym = 1, yp = 1, zm = 1, zp = 1;
};
WallFactors wall_factors(const Build& s, int i, int j, int k);

// First coefficient of point (i, j, k, b) of equation eq.
inline double* coefs(const Build& s, int i, int j, int k, int b, int eq) { return &s.a(1, i, j, k, b, eq); }

// The geometry steps: base coefficients of every active point.
void cartesian_coefficients(const Build& s);
void spherical_coefficients(const Build& s);

// The density steps, in the order the builder calls them: the working
// density under an air layer or at a free surface (before the base
// coefficients), the compressible terms with the mass-flux continuity and
// the density-jump stabilisation (after them). Each acts only when its
// switches are on; rho_in is the caller's density, dt the time step the
// stabilisation looks ahead by.
void prepare_density(const Build& s);
void compressible_terms(const Build& s);
void density_jump_terms(const Build& s, const CView4& rho_in, double dt);

}  // namespace orv::stencil_build
