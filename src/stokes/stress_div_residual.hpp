// The three momentum residuals of the Stokes operator in one pass, written
// as the divergence of the deviatoric stress minus the pressure gradient
// minus the right-hand side (r = A u - rhs), in two forms:
//  - from the stress tensor of the rheology, formed once for the whole
//    sub-block, each component with the viscosity slot of its own position
//    (Cartesian boxes and every spherical shape; anisotropic shear
//    viscosity supported);
//  - Cartesian, each stress formed on the fly where a residual needs it,
//    optionally applying the damped point correction of the three velocity
//    components in the same sweep (isotropic viscosity only).
// Both forms give the same residuals in a Cartesian grid with isotropic
// shear viscosity.
//
// Arguments common to both:
//  u    the velocity-pressure field of the level (ghosts current);
//  rho  density, read in compressible runs only;
//  eta  the viscosity with its slots;
//  rhs  right-hand side (components 1-3 read);
//  res  components 1-3 receive the residuals (0 wherever none is formed);
//  rsq, rmax  per momentum equation, this process's sum of squares and
//       largest absolute residual over the equation's own points (a NaN
//       residual makes both NaN); with normalize_res_by_eta each residual
//       is first divided by the mean of the two cell-centre viscosities
//       beside its face, faces where that mean is 0 left out.
// Points: every layer, rows 0..iymax4ymom and x-faces 0..ixmax4xmom,
// clipped in spherical grids to the faces this process owns (as the classic
// form clips them: on Yin-Yang grids a y-face counts when a cell on either
// side is owned); the y- and z-residuals are not formed at x-index nx, nor
// the x- and z-residuals at y-index ny; a closed minus-side wall face
// (ixmin4xmom, iymin4ymom, izmin4zmom equal to 1) keeps 0.
// Collective in compressible runs (halo update of the divergence).
#pragma once

#include <array>

#include "state/geominfo.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

using Norms3 = std::array<double, 3>;

// Stress-tensor form. irb: with redblack on, 0 or 1 evaluates one colour
// (parity of the global index sum), 2 every point. Cylindrical grids end
// the run. Timing slot 19.
void xyzmom_residue_divstr(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                           const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                           Norms3& rmax, int irb, const RelaxForm& form);

// On-the-fly Cartesian form. res is cleared completely first. Without
// correctu: the residual of every point (one pass per colour with
// redblack), u untouched. With correctu: one complete smoothing sweep of
// the three velocities, a pass per colour, each pass correcting the points
// of its colour by alpha_mom r / (momentum-diagonal slot) (no correction
// where the slot is 0) and refreshing u's ghosts and walls; rsq and rmax
// then gather every pass's residuals, each before its own correction.
// Refused (the run stops): aniso_visc_shear, anti_squeeze, any geometry
// but Cartesian. Timing slots 19 (residuals) and 23 (halo updates).
void xyzmom_resrelax_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                               const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                               Norms3& rmax, bool correctu, double alpha_mom, const RelaxForm& form);
// The same without correction, for a field that is only read.
void xyzmom_residue_nostencil(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                              const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                              Norms3& rmax, const RelaxForm& form);

}  // namespace orv
