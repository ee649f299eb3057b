/*
 * Relaxes the four Stokes equations one at a time, with residuals formed directly from the
 * viscosities instead of from stored stencils. The three momentum routines differ only in
 * component, timers, residual routine and diagonal slot, and hand these to sweep, which wraps them
 * as two callables for momentum_sweep. Continuity has its own loop: a pass computes pressure
 * corrections, adds them to the pressure, shifts the velocities to match and then refreshes the
 * velocity ghosts. The run type and the diagonal slot numbers come from the global control and
 * viscostuff.
 */
#include "stokes/relax_point.hpp"

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"
#include "stokes/continuity_residual.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/momentum_sweep.hpp"

namespace orv {
namespace {

using ResidualRoutine = void (*)(const CView5&, const CView4&, const CView5&, const CView4&, const geominfo&,
                                 const View4&, int, int, int, int, double&, double&, int, StokesScratch&,
                                 const RelaxForm&, bool);

// The sweep of one equation, with the residual of the viscosities and the
// diagonal from viscosity slot diag_slot.
void sweep(const MomentumEquation& e, ResidualRoutine residual, int diag_slot, const View5& u, const CView4& rho,
           const CView5& eta, const CView4& rhs, const geominfo& g, int nx, int ny, int nz, int nb, double& rsq,
           double& rmax, double alpha, StokesScratch& scratch, const RelaxForm& form) {
  // The residual array is borrowed from the caller's scratch. The first callable below fills it
  // for one colour, and momentum_sweep gets the same view to correct from, so both must refer to
  // this one array.
  const View4 res = scratch.view(ScratchUse::mom_res, vp_component_layout(nx, ny, nz, nb));
  momentum_sweep(
      e, u, res, g, nx, ny, nz, nb, alpha, form,
      [&](int irb) { residual(u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, irb, scratch, form, false); },
      [&](int j, int k, int b) {
        // The row's address is worked out once per (j, k, b), and the inner loop then only indexes
        // by i. This relies on eta being contiguous in its first index.
        const double* d = &eta(0, j, k, b, diag_slot);
        return [d](int i) { return d[i]; };
      });
}

}  // namespace

void relax_xmom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form) {
  if (control.twod_yz) return;
  sweep({1, timing_t::xmomt, timing_t::xmomcom}, res_xmom_oldstyle, viscostuff.exmom, u, rho, eta, rhs, g, nx, ny,
        nz, nb, rsq, rmax, alpha_mom, scratch, form);
}

void relax_ymom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form) {
  if (control.twod_xz) return;
  // Stands after the x-z return on purpose: a 2-D cylindrical x-z run leaves above and never gets
  // here, so only a cylindrical run that really has a y equation to relax is stopped.
  if (control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical must be 2-D");
  sweep({2, timing_t::ymomt, timing_t::ymomcom}, res_ymom_oldstyle, viscostuff.eymom, u, rho, eta, rhs, g, nx, ny,
        nz, nb, rsq, rmax, alpha_mom, scratch, form);
}

void relax_zmom_oldstyle(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                         int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_mom,
                         StokesScratch& scratch, const RelaxForm& form) {
  // No early return here, since z is a direction of both the x-z and the y-z 2-D runs.
  sweep({3, timing_t::zmomt, timing_t::zmomcom}, res_zmom_oldstyle, viscostuff.ezmom, u, rho, eta, rhs, g, nx, ny,
        nz, nb, rsq, rmax, alpha_mom, scratch, form);
}

void relax_cont_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView4& rhs,
                          const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                          double alpha_cont, StokesScratch& scratch, const RelaxForm& form) {
  const bool redblack = form.settings().iter.redblack;
  const double t0 = dclock();
  const auto vb = vp_component_layout(nx, ny, nz, nb);
  const View4 res1 = scratch.view(ScratchUse::cont_res, vb);
  const View4 p_c = scratch.view(ScratchUse::cont_corr, vb);
  const View4 vx = component(u, 1), vy = component(u, 2), vz = component(u, 3), p = component(u, 4);
  const bool sph = control.spherical;
  const int sx = viscostuff.exmom, sy = viscostuff.eymom, sz = viscostuff.ezmom;
  const double rdx = 1 / g.dx, rdy = 1 / g.dy;
  const int npass = redblack ? 2 : 1;
  double t2 = t0;
  for (int irb = 0; irb < npass; ++irb) {
    // Residual and correction come from one call, and p_c must be complete when it returns, ghosts
    // included: the loops below add the whole array to the pressure and read it at i - 1, j - 1
    // and k - 1, which are ghosts when the index is 0.
    cont_residue_corr_nostencil(u, rho, eta, rhs, g, res1, p_c, nx, ny, nz, nb, rsq, rmax, irb, alpha_cont, redblack);
    if (control.cylindrical) ORV_FAIL(collective, "relax_cont_noStencil: cylindrical not implemented");
    // The pressure of every cell that received a correction (ghosts take
    // their owners' or the wall rule's).
    {
      double* pp = p.data();
      const double* pc = p_c.data();
      const std::size_t n = p.size();
      for (std::size_t q = 0; q < n; ++q) pp[q] += pc[q];
    }
    // The velocities of the minus faces of each visited cell. Every cell is
    // visited except in a Cartesian red-black pass, which visits the cells
    // of its colour only.
    const bool colour = redblack && !sph;
    for (int b = 1; b <= nb; ++b)
      for (int k = 0; k < nz; ++k) {
        // The gradient across the minus z face spans one piece of each of the two layers that meet
        // there. With pieces of 0.1 and 0.15 the distance is 0.25 and hz is 4.
        const double hz = 1 / (g.dz(0, k) + g.dz(1, k - 1));
        // On a sphere the horizontal distances are angles, so the radius of the layer turns them
        // into lengths; the y distance also needs sin(theta), which varies with i and is therefore
        // applied in the innermost loop.
        const double hx = sph ? rdx / g.rad(1, k) : rdx;
        const double hyk = sph ? rdy / g.rad(1, k) : rdy;
        for (int j = 0; j < ny; ++j) {
          const RowSpan s = row_span(0, nx - 1, g, j, k, colour, irb);
          const double* pc0 = &p_c(0, j, k, b);
          const double* pcjm = &p_c(0, j - 1, k, b);
          const double* pckm = &p_c(0, j, k - 1, b);
          const double* dx_ = &eta(0, j, k, b, sx);
          const double* dy_ = &eta(0, j, k, b, sy);
          const double* dz_ = &eta(0, j, k, b, sz);
          double* vxr = &vx(0, j, k, b);
          double* vyr = &vy(0, j, k, b);
          double* vzr = &vz(0, j, k, b);
          for (int i = s.first; i <= s.last; i += s.step) {
            const double hy = sph ? hyk / g.sinth(1, i) : hyk;
            // The velocity change times the diagonal equals the added pressure gradient, so the
            // two cancel in the momentum equation. With corrections 0.1 at i - 1 and 0.3 at i, hx
            // = 10 and a diagonal of -40, vx changes by 0.2 * 10 / -40 = -0.05. A zero diagonal
            // leaves no equation to divide by, and the velocity is held at 0.
            if (dx_[i] != 0)
              vxr[i] += (pc0[i] - pc0[i - 1]) * hx / dx_[i];
            else
              vxr[i] = 0;
            if (dy_[i] != 0)
              vyr[i] += (pc0[i] - pcjm[i]) * hy / dy_[i];
            else
              vyr[i] = 0;
            if (dz_[i] != 0)
              vzr[i] += (pc0[i] - pckm[i]) * hz / dz_[i];
            else
              vzr[i] = 0;
          }
        }
      }
    const double t1 = dclock();
    // Must come before the next colour's pass, whose residual reads velocities across block edges.
    v_sidesbcs(u, g, form.walls(), 5);
    // The value returned for the last pass closes the span of the whole sweep below, so the time
    // of the halo updates counts in both contcom and contt.
    t2 = timing_add(timing_t::contcom, t1);
  }
  timing_add_span(timing_t::contt, t0, t2);
}

}  // namespace orv
