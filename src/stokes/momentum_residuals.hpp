// The classic momentum residuals of the Stokes operator, evaluated on the
// fly from the velocity-pressure field and the viscosity slots: the
// divergence of the viscous stress minus the pressure gradient minus the
// right-hand side, r = A u - rhs, at the x-, y- or z-faces that this
// process solves for. Cartesian boxes and every spherical shape (annulus,
// axisymmetric section, patch, each Yin-Yang block, with its metric terms);
// cylindrical domains end the run.
//
// Arguments common to the three routines:
//  u      the velocity-pressure field of the level (read only);
//  rho    the density, read in compressible runs only (divergence estimate);
//  eta    the viscosity with its slots (normal, shear, momentum diagonals);
//  rhs    this equation's component of the right-hand side;
//  g      the level's grid record; res this equation's residual component;
//  nx..nb the local sizes;
//  rsq, rmax  this process's sum of squares and largest absolute value of
//         the residual over the points evaluated (a NaN residual makes both
//         NaN); with normalize_res_by_eta the sum is taken over residuals
//         scaled by 6/(L^2 D), D the point's diagonal slot;
//  irb    with redblack on, 0 or 1 evaluates the points of that colour only
//         (colour (i+j+k) mod 2, in the x equation counted from ixmin4xmom);
//         2, or redblack off, evaluates every point.
// On return res holds the residual at the evaluated points and 0 everywhere
// else. In a 2-D y-z run the x routine, in a 2-D x-z run the y routine,
// only clears res and leaves rsq and rmax as they were.
// Collective in compressible runs (halo update of the divergence estimate).
#pragma once

#include "state/geominfo.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

void res_xmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb);
void res_ymom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb);
void res_zmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb);

// First and last point and step of one row (fixed j, k) of an equation's
// update set. `base` is where the unclipped row starts (ixmin4xmom for the
// x equation, 0 for the others), lo..hi the points of the row this
// process evaluates. With red-black passes the row starts at
// base + (irb + j + k) mod 2, moved up by steps of 2 to at least lo.
struct RowSpan {
  int first, last, step;
};
inline RowSpan row_span(int base, int lo, int hi, int j, int k, bool colour, int irb) {
  if (!colour) return {lo, hi, 1};
  int first = base + ((irb + j + k) & 1);
  if (first < lo) first += ((lo - first + 1) / 2) * 2;
  return {first, hi, 2};
}

// True when a pass with colour selector irb visits one colour only.
bool redblack_pass(int irb);

}  // namespace orv
