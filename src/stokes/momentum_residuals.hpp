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
//         (colour: the parity of the global index sum of the point);
//         2, or redblack off, evaluates every point;
//  scratch  the caller's scratch arrays (the divergence estimate of
//         compressible runs).
// On return res holds the residual at the evaluated points and 0 everywhere
// else; with clear_rest false (for a smoothing sweep, which reads res at
// the points it evaluates only) a Cartesian evaluation of every point leaves
// res outside the update set and at its inactive points as it was. In a 2-D y-z run the x routine, in a 2-D x-z run the y routine,
// only clears res and leaves rsq and rmax as they were.
// Collective in compressible runs (halo update of the divergence estimate).
#pragma once

#include "state/geominfo.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

void res_xmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest = true);
void res_ymom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest = true);
void res_zmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest = true);

// First and last point and step of one row (fixed local j, k) of an
// equation's update set on a level with record g: lo..hi are the points of
// the row this process evaluates. With red-black passes (colour set) pass
// irb visits the points whose global index sum ix0+i + iy0+j + iz0+k has
// the parity of irb, so the colour of a point does not depend on how the
// level is split over processes, nor on the block.
struct RowSpan {
  int first, last, step;
};
inline RowSpan row_span(int lo, int hi, const geominfo& g, int j, int k, bool colour, int irb) {
  if (!colour) return {lo, hi, 1};
  return {lo + ((g.ix0 + lo + g.iy0 + j + g.iz0 + k + irb) & 1), hi, 2};
}

// True when a pass with colour selector irb visits one colour only (with
// red-black ordering, redblack).
bool redblack_pass(bool redblack, int irb);

}  // namespace orv
