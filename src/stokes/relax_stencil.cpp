/*
 * Relaxes the same four equations as the classic point smoother, but reads the operator from the
 * stencils stored for each point. The momentum routines pass their component, timers, residual
 * routine and diagonal slot to sweep, which feeds momentum_sweep. The continuity routine runs each
 * pass in a fixed order: residual, pressure correction, ghosts of the correction, pressure,
 * velocities, ghosts of the velocities. The stencils must match the current viscosity, since
 * nothing here rebuilds them.
 */
#include "stokes/relax_stencil.hpp"

#include <cstddef>

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"
#include "stokes/momentum_sweep.hpp"
#include "stokes/stencil_residuals.hpp"

namespace orv {
namespace {

using StencilResidual = void (*)(const CView5&, const CView4&, const CStencil&, const geominfo&, const View4&, int,
                                 int, int, int, double&, double&, int, const RelaxForm&);

// The sweep of one equation, with the residual of the stored stencils and
// the diagonal from viscosity slot diag_slot, or from the stencils with
// stored_diag (a kernel whose name has 'a' in its eighth place).
void sweep(const MomentumEquation& e, StencilResidual residual, int diag_slot, const View5& u, const CView4& rhs,
           const CView5& eta, const CStencil& a, const View4& res, const geominfo& g, int nx, int ny, int nz, int nb,
           double& rsq, double& rmax, double alpha, bool stored_diag, const RelaxForm& form) {
  momentum_sweep(
      e, u, res, g, nx, ny, nz, nb, alpha, form,
      [&](int irb) { residual(u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form); },
      [&](int j, int k, int b) {
        const double* slot = &eta(0, j, k, b, diag_slot);
        // Points at coefficient 3, the diagonal, of the row's point i = 0 in this component's
        // equation.
        const double* ar = &a(3, 0, j, k, b, e.comp);
        // The stencil array holds 17 numbers per point ahead of the i index, so the diagonal of
        // point i lies 17 * i doubles further on: 68 for i = 4. The 17 must change together with
        // the stencil layout.
        return [=](int i) { return stored_diag ? ar[17 * static_cast<std::ptrdiff_t>(i)] : slot[i]; };
      });
}

}  // namespace

void relax_xmom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form) {
  if (control.twod_yz) return;
  sweep({1, timing_t::xmomt, timing_t::xmomcom}, xmom_residue_stencil, viscostuff.exmom, u, rhs, eta, a, res, g, nx,
        ny, nz, nb, rsq, rmax, alpha_mom, stored_diagonal, form);
}

void relax_ymom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form) {
  if (control.twod_xz) return;
  // Reached only when the run is not x-z, so a 2-D cylindrical x-z run is not stopped.
  if (control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical must be 2-D");
  sweep({2, timing_t::ymomt, timing_t::ymomcom}, ymom_residue_stencil, viscostuff.eymom, u, rhs, eta, a, res, g, nx,
        ny, nz, nb, rsq, rmax, alpha_mom, stored_diagonal, form);
}

void relax_zmom_stencil(const View5& u, const CView4& rhs, const CView5& eta, const CStencil& a, const View4& res,
                        const geominfo& g, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                        double alpha_mom, bool stored_diagonal, const RelaxForm& form) {
  sweep({3, timing_t::zmomt, timing_t::zmomcom}, zmom_residue_stencil, viscostuff.ezmom, u, rhs, eta, a, res, g, nx,
        ny, nz, nb, rsq, rmax, alpha_mom, stored_diagonal, form);
}

void relax_cont_stencil(const View5& u, const CView4& rhs, const CStencil& a, const View4& res, const geominfo& g,
                        int nx, int ny, int nz, int nb, double& rsq, double& rmax, double alpha_cont,
                        StokesScratch& scratch, const RelaxForm& form) {
  const bool redblack = form.settings().iter.redblack;
  const double t0 = dclock();
  const View4 p_c = scratch.view(ScratchUse::cont_corr, vp_component_layout(nx, ny, nz, nb));
  const View4 vx = component(u, 1), vy = component(u, 2), vz = component(u, 3), p = component(u, 4);
  const double alpha = alpha_cont;
  const int npass = redblack ? 2 : 1;
  for (int irb = 0; irb < npass; ++irb) {
    cont_residue_stencil(u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form);
    // Each pass sets only the cells of its colour, and skips those with a zero coefficient.
    // Without the clearing, the second pass would still hold the first pass's corrections and add
    // them to the pressure again.
    p_c.fill(0.0);
    for (int b = 1; b <= nb; ++b)
      for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) {
          const RowSpan s = row_span(0, nx - 1, g, j, k, redblack, irb);
          for (int i = s.first; i <= s.last; i += s.step) {
            const double c7 = a(7, i, j, k, b, 4);
            // A residual of 0.02 with alpha 0.8 and coefficient 4 gives a correction of 0.02 * 0.8
            // / 4 = 0.004.
            if (c7 != 0) p_c(i, j, k, b) = res(i, j, k, b) * alpha / c7;
          }
        }
    double t1 = dclock();
    // The ghosts are needed twice below: the pressure takes the whole array, and the velocity loop
    // reads corrections at i - 1, j - 1 and k - 1.
    p_sidesbcs(as_components(p_c), g, 1);
    timing_add(timing_t::contcom, t1);
    {
      double* pp = p.data();
      const double* pc = p_c.data();
      // Runs over the raw storage, ghosts included, so the ghosts of p move along with its cells.
      // It relies on p and p_c having the same layout.
      const std::size_t n = p.size();
      for (std::size_t q = 0; q < n; ++q) pp[q] += pc[q];
    }
    // Every face on a cell's minus side loses the change the corrections of
    // its two cells make in its momentum equation, over its diagonal.
    auto correct = [](double& v, const double* c, double pm, double p0) {
      if (c[2] != 0)
        v -= (c[0] * pm + c[1] * p0) / c[2];
      else
        v = 0;
    };
    // Visits every cell even in a red-black pass. A corrected cell also changes the balance at its
    // plus faces, and those are the minus faces of neighbours of the other colour.
    for (int b = 1; b <= nb; ++b)
      for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
          for (int i = 0; i < nx; ++i) {
            const double p0 = p_c(i, j, k, b);
            correct(vx(i, j, k, b), &a(1, i, j, k, b, 1), p_c(i - 1, j, k, b), p0);
            correct(vy(i, j, k, b), &a(1, i, j, k, b, 2), p_c(i, j - 1, k, b), p0);
            correct(vz(i, j, k, b), &a(1, i, j, k, b, 3), p_c(i, j, k - 1, b), p0);
          }
    t1 = dclock();
    // The next pass's residual needs the shifted velocities in the ghosts as well.
    v_sidesbcs(u, g, form.walls(), 5);
    timing_add(timing_t::contcom, t1);
  }
  timing_add(timing_t::contt, t0);
}

}  // namespace orv
