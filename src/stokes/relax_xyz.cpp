/*
 * Relaxes vx, vy and vz together from residuals of all three momentum equations evaluated in one
 * go. The stress-divergence version runs its own loop of residual, correction and ghost update for
 * each pass, while the on-the-fly version leaves the sweep to a routine that combines residual and
 * correction. Both borrow the same scratch array for the residuals and book their total time under
 * x momentum.
 */
#include "stokes/relax_xyz.hpp"

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/viscostuff.hpp"
#include "stokes/momentum_residuals.hpp"

namespace orv {

void relax_xyzmom_divstr(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                         const geominfo& g, int nx, int ny, int nz, int nb, Norms3& rsq, Norms3& rmax,
                         double alpha_mom, StokesScratch& scratch, const RelaxForm& form) {
  const double t0 = dclock();
  // The residual routine clears the momentum components it writes.
  const View5 res = scratch.view(ScratchUse::xyz_res, vp_layout(g));
  const viscostuff_t& v = viscostuff;
  // Indexed from 0, whereas the components of u and res count from 1, hence the c + 1 below.
  const int dslot[3] = {v.exmom, v.eymom, v.ezmom};
  const double alpha = alpha_mom;
  const int npass = form.settings().iter.redblack ? 2 : 1;
  for (int irb = 0; irb < npass; ++irb) {
    // Colours are 0 and 1; a single Jacobi pass hands over 2 instead, so that no colour is singled
    // out.
    xyzmom_residue_divstr(u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, npass == 2 ? irb : 2, form);
    for (int b = 1; b <= nb; ++b)
      for (int k = 0; k < nz; ++k)
        for (int j = 0; j <= g.iymax4ymom; ++j) {
          const RowSpan s = row_span(0, g.ixmax4xmom, g, j, k, npass == 2, irb);
          for (int i = s.first; i <= s.last; i += s.step)
            for (int c = 0; c < 3; ++c) {
              const double d = eta(i, j, k, b, dslot[c]);
              double& vc = u(i, j, k, b, c + 1);
              if (d != 0)  // a NaN diagonal counts as non-zero
                vc -= res(i, j, k, b, c + 1) * alpha / d;
              else
                vc = 0;
            }
        }
    const double t1 = dclock();
    // Refreshes all components at once, and has to precede the second colour, whose residuals use
    // the neighbours just changed.
    v_sidesbcs(u, g, form.walls(), 5);
    timing_add(timing_t::xmomcom, t1);
  }
  timing_add(timing_t::xmomt, t0);
}

void relax_xyzmom_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                            const geominfo& g, int nx, int ny, int nz, int nb, Norms3& rsq, Norms3& rmax,
                            double alpha_mom, StokesScratch& scratch, const RelaxForm& form) {
  const double t0 = dclock();
  const View5 res = scratch.view(ScratchUse::xyz_res, vp_layout(g));
  // alpha_mom goes in with the residual arguments because the velocities are corrected inside this
  // call; no correction loop follows here.
  xyzmom_resrelax_nostencil(u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, true, alpha_mom, form);
  timing_add(timing_t::xmomt, t0);
}

}  // namespace orv
