// Point smoothers of the stored-stencil kernels (relax_kernel "stencil..."):
// the classic sweeps' structure (one Jacobi pass, or two red-black passes
// with redblack, each with a fresh residual and a halo update), with the
// residuals taken from the stored stencils. stored_diagonal (the eighth
// letter "a" of the kernel) picks the momentum diagonal: the stored
// coefficient 3, else the viscosity slot exmom, eymom or ezmom.
//
// Arguments: u the level's velocity-pressure field (changed in place);
// rhs the right-hand side component of the equation; eta the viscosity
// with its slots; a the level's stored stencils, built for the current
// viscosity; res a work array of one velocity-pressure component that
// receives the residual; rsq, rmax the sum of squares and largest absolute
// residual of the sweep's last residual evaluation (this process only).
// Collective: every process of the level runs the same sweeps in order.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Damped point relaxation of vx, vy or vz (alpha_mom); a zero diagonal sets
// the velocity to 0. The x sweep does nothing in a 2-D y-z run, the y sweep
// nothing in a 2-D x-z run.
void relax_xmom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form);
void relax_ymom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form);
void relax_zmom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form);

// Distributive relaxation of continuity: each cell of the pass gets the
// pressure correction alpha_cont r / a7 (none where a7 is 0); after the
// correction's halo update every face velocity loses the change the
// corrections make in its momentum equation, over its diagonal (zero
// diagonal: velocity 0). Geometry and viscosity enter through the stencils
// only.
void relax_cont_stencil(const View5& u, const CView4& rhs, const CStencil& a, const View4& res, const geominfo& g,
                        int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_cont,
                        StokesScratch& scratch, const RelaxForm& form);

}  // namespace orv
