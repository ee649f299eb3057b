// Point smoothers that relax the three velocity components together from
// momentum residuals evaluated for all three equations in one pass: from
// the stress tensor (any geometry the stress routine supports) or, in
// Cartesian grids, with the stresses formed on the fly.
//
// u is changed in place (velocities and, by the halo updates, ghosts);
// rsq and rmax receive, per momentum equation, this process's sum of
// squares and largest absolute residual of the last residual evaluation
// (the caller reduces them). Collective over the level's processes.
#pragma once

#include "state/geominfo.hpp"
#include "stokes/stress_div_residual.hpp"

namespace orv {

// One Jacobi pass, or two red-black passes with redblack, over every layer,
// rows 0..iymax4ymom and x-faces 0..ixmax4xmom, the same set for all three
// components: v -= alpha_mom r / d with d the component's momentum-diagonal
// slot, v = 0 where d is 0; a halo update of all components after each
// pass. Timing slots 5 (sweep) and 23 (halo updates). The residuals go to
// an array of scratch.
void relax_xyzmom_divstr(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                         const geominfo& g, int nx, int ny, int nz, int nb, Norms3& rsq, Norms3& rmax,
                         double alpha_mom, StokesScratch& scratch, const RelaxForm& form);

// One sweep of the on-the-fly Cartesian form with its own correction
// (see xyzmom_resrelax_nostencil). Timing slot 5.
void relax_xyzmom_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                            const geominfo& g, int nx, int ny, int nz, int nb, Norms3& rsq, Norms3& rmax,
                            double alpha_mom, StokesScratch& scratch, const RelaxForm& form);

}  // namespace orv
