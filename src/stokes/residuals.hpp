// Residuals of the four Stokes equations on one grid level, the single
// entry of the solver, the smoothers and the frame output: r = A u - rhs
// for x, y and z momentum and continuity, with their global norms.
//
// Staggered placement (local cell indices 0..n-1, ghosts at -1 and n):
// vx(i,j,k) on the x-face between cells i-1 and i, vy and vz likewise in y
// and z (z is the radius in spherical grids), p at the cell centre; vx and
// vy run one further (to nx+1, ny+1) so that the plus-side wall face exists.
// The right-hand side and the residual share that shape, one component per
// equation, and sit where the equation's variable sits.
#pragma once

#include <array>

#include "state/geominfo.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Norms of the four equations in the order x, y, z momentum, continuity.
using Norms4 = std::array<double, 4>;

// Stored operator stencils (1:17, -1:nx, -1:ny, -1:nz, 1:nb, 1:4), read
// only by the stored-stencil forms; an empty view where none are stored.
using CStencil = FView<const double, 6>;

// Evaluates every residual with the form that the settings' store_stencil
// and the resolved kernel `form` select (stored stencils a when
// store_stencil is set, with continuity on the fly unless
// form.stencil_continuity; else the residual form of the kernel's row: the
// stress-tensor or Cartesian on-the-fly momentum forms for "xyz..." kernels,
// the classic on-the-fly form for the others), fills the residual's ghost
// layer like a velocity-pressure field (halo update and the wall rules with
// the form's walls) and
// returns, identical on every process, rmax (largest absolute residual over
// all processes) and rrms (root of the sum of squares over the total number
// of cells of the level). A norm that is not finite ends the run.
// scratch: the caller's scratch arrays of the operator. With `ghosts`
// false the ghost layer is left as it is (for a caller that reads only the
// norms or the owned cells): no halo update. With `norms` false rrms and
// rmax are left as this process's own sums of squares and maxima, without
// a reduction or a finiteness check (for a caller that reads only the
// residual field).
// Collective over the level's processes.
void calc_residue_all(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                      const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                      Norms4& rmax, const RelaxForm& form, StokesScratch& scratch, bool ghosts = true,
                      bool norms = true);

// The residuals of a stored velocity-pressure field outside a solve (frame
// output and images): builds the stored stencils first when the kernel
// keeps them, for the time step dt of the solve that gave u, then calls
// calc_residue_all. Collective.
void field_residuals(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, double dt,
                     const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, const RelaxForm& form);

// Reduces per-process sums of squares and maxima to global norms over the
// level (rrms(e) = sqrt(sum / (nx ny nz nb nnodes))); a norm that is not
// finite ends the run naming `routine`. Collective.
void reduce_residual_norms(Norms4& rrms, Norms4& rmax, const geominfo& g, int nx, int ny, int nz, int nb,
                           const char* routine);

// The residual form that store_stencil and relax_kernel select is built in
// this system; if not, the text of the error that names what is missing.
std::string missing_residual_form();

// True when the kernel selects the Cartesian on-the-fly momentum form
// ("xyzNO..." in a grid neither spherical nor cylindrical); other "xyz"
// kernels use the stress-tensor form.
bool on_the_fly_form(const RelaxForm& form);

}  // namespace orv
