// Residuals of the four Stokes equations from stored stencils: at each
// point the sum of the stored coefficients times the unknowns they multiply
// (layout in stokes/stencils.hpp), minus the right-hand side, r = A u - rhs.
//
// Arguments common to the four routines:
//  u      the velocity-pressure field of the level (ghosts current);
//  rhs    this equation's component of the right-hand side;
//  a      the level's stored stencils;
//  g      the level's grid record; res this equation's residual component,
//         written everywhere (0 where no residual is evaluated);
//  rsq, rmax  this process's sum of squares and largest absolute value over
//         the points evaluated (a NaN residual makes both NaN); with
//         normalize_res_by_eta the momentum sum is taken over residuals
//         scaled by 6/(h^2 a3), h the horizontal spacing (times radmean in
//         spherical grids), a3 the point's diagonal;
//  irb    with redblack on, 0 or 1 evaluates the points of that colour only
//         (the parity of the global index sum, as the classic residuals);
//         2, or redblack off, every point.
// Momentum points whose diagonal a3 is 0 are inactive: residual 0, not
// counted. Continuity ignores coefficient 7 and has no inactive cells.
// Rows: the x-, y-, z-faces and cells this process solves for (limited to
// the owned cells of each row on a Yin-Yang grid). No messages.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

void xmom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form);
void ymom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form);
void zmom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form);
void cont_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form);

// Row span of equation eq (1..4) in row (j, k) for colour pass irb, as the
// stored-stencil residuals and smoothers walk it.
RowSpan stencil_row_span(int eq, const geominfo& g, int nx, int j, int k, bool colour, int irb);

}  // namespace orv
