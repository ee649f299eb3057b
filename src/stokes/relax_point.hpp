// The classic point smoother of the Stokes system: one sweep per equation,
// as one Jacobi pass or, with redblack on, two red-black passes (colour 0,
// then 1), each pass with a fresh residual of its points and a halo update
// with the wall rules afterwards.
//
// Arguments: u the level's velocity-pressure field (changed in place,
// ghosts included); rho, eta, g and the sizes as for the residuals; rhs the
// right-hand side component of the equation relaxed; rsq, rmax the sum of
// squares and the largest absolute residual of the last residual evaluation
// of the sweep (this process only; the caller reduces them); scratch the
// caller's scratch arrays.
// Collective: every process of the level runs the same sweeps in order.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// Damped point relaxation of vx, vy or vz: each updated point loses
// alpha_mom times its residual over its diagonal slot (exmom, eymom,
// ezmom), and is set to 0 where that slot is 0. The x sweep does nothing in
// a 2-D y-z run, the y sweep nothing in a 2-D x-z run.
void relax_xmom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form);
void relax_ymom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form);
void relax_zmom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form);

// Distributive relaxation of continuity: each evaluated cell's pressure
// gains p_c = alpha_cont r / econt and the velocities of its faces the
// gradient of p_c over their diagonal slots, so that the correction acts on
// the divergence without disturbing the momentum balance at first order.
void relax_cont_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs,
                          const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                          double alpha_cont, StokesScratch& scratch, const RelaxForm& form);

}  // namespace orv
