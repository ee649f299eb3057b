/*
 * Runs one smoothing step through the function that the kernel's row holds, and times it. The
 * relax_step functions share the argument list of that call, so each leaves unnamed what it does
 * not use. They update u in place, which makes the order of sweeps within a step part of the
 * method: a later sweep starts from the velocities and pressure that the earlier ones left. Slots
 * 0 to 2 of rrms and rmax belong to x, y and z momentum, slot 3 to continuity. The sweep steps
 * gather norms per equation and reduce them together at the end.
 */
#include "stokes/relax_all.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "stokes/direct_solve.hpp"
#include "stokes/relax_point.hpp"
#include "stokes/relax_stencil.hpp"
#include "stokes/relax_steps.hpp"
#include "stokes/relax_xyz.hpp"

namespace orv {

// The stored-stencil kernels: z momentum, continuity (from the stencils
// with eighth letter "a" or "c", else on the fly), y and x momentum.
void relax_step_stencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                        double, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                        const RelaxForm& form, const RelaxFactors& f, StokesScratch& scratch, CellSmoother&,
                        bool reduce) {
  // One scratch component serves the three momentum sweeps in turn, so no sweep can count on
  // finding another's residual in it afterwards.
  const View4 res = scratch.view(ScratchUse::mom_res, vp_component_layout(nx, ny, nz, nb));
  const bool sd = form.stored_diagonal;
  const double am = f.alpha_mom, ac = f.alpha_cont;
  relax_zmom_stencil(u, component(rhs, 3), eta, a, res, g, nx, ny, nz, nb, rrms[2], rmax[2], am, sd, form);
  if (form.stencil_continuity)
    relax_cont_stencil(u, component(rhs, 4), a, res, g, nx, ny, nz, nb, rrms[3], rmax[3], ac, scratch, form);
  else
    relax_cont_nostencil(u, rho, eta, component(rhs, 4), g, nx, ny, nz, nb, rrms[3], rmax[3], ac, scratch, form);
  // Cleared before the two tests: an equation that a 2-D run skips then enters the reduction as 0,
  // not as whatever the caller's arrays held.
  rrms[0] = rrms[1] = rmax[0] = rmax[1] = 0;
  if (!control.twod_xz)
    relax_ymom_stencil(u, component(rhs, 2), eta, a, res, g, nx, ny, nz, nb, rrms[1], rmax[1], am, sd, form);
  if (!control.twod_yz)
    relax_xmom_stencil(u, component(rhs, 1), eta, a, res, g, nx, ny, nz, nb, rrms[0], rmax[0], am, sd, form);
  if (reduce) reduce_residual_norms(rrms, rmax, g, nx, ny, nz, nb, "relax_all");
}

// The cell kernel's step: one sweep over every cell; with extra_lid_relax
// nlid_relax sweeps over the layers from lround((1 - tlid) nz) up (tlid
// outside 0..1 covers no layer or every layer); with extra_hiresid_relax
// nhi_relax sweeps over the cells of high residual and their neighbours;
// then the residual of the result, whose norms are returned.
void relax_step_cell(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                     double, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                     const RelaxForm& form, const RelaxFactors& f, StokesScratch& scratch, CellSmoother& cell, bool) {
  const iterpars_t& it = form.settings().iter;
  const FView<const bool, 4> all;  // read only for sweeps over flagged cells
  // This full sweep has to come first. When the level or viscosity has changed, relax_cell
  // rebuilds inverses only for the cells it visits and then records the new key, so a partial
  // sweep in its place would leave the other cells with outdated inverses. The partial sweeps
  // below reuse what is built here.
  relax_cell(u, rho, eta, rhs, a, nx, ny, nz, nb, 0, nz - 1, true, all, g, form, f, cell, scratch);
  if (it.extra_lid_relax) {
    // With nz = 32 and tlid = 0.1, top is 28.8 and izmin 29, so layers 29 to 31 are swept again.
    // At tlid = 0 izmin equals nz and the layer loop is empty. Clamping before rounding keeps the
    // index within 0..nz.
    const double top = std::clamp((1.0 - it.tlid) * nz, 0.0, double(nz));
    const int izmin = static_cast<int>(std::lround(top));
    for (int n = 0; n < it.nlid_relax; ++n)
      relax_cell(u, rho, eta, rhs, a, nx, ny, nz, nb, izmin, nz - 1, true, all, g, form, f, cell, scratch);
  }
  FArray<double, 5> res(vp_layout(nx, ny, nz, nb));
  if (it.extra_hiresid_relax) {
    // The norms from this call only set the threshold for the flags; the call after the sweeps
    // overwrites them.
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, form, scratch);
    FArray<bool, 4> flags(scalar_layout(nx, ny, nz, nb));
    flag_hiresidual_cells(res.view(), flags.view(), nx, ny, nz, nb, rrms, rmax);
    // The flags are set once, so every extra sweep visits the same cells even as their residuals
    // fall. Passing false for relaxall is what makes relax_cell read them.
    for (int n = 0; n < it.nhi_relax; ++n)
      relax_cell(u, rho, eta, rhs, a, nx, ny, nz, nb, 0, nz - 1, false, flags.view(), g, form, f, cell, scratch);
  }
  // Each sweep evaluates its residual before it moves u, so only a new evaluation describes the
  // fields handed back.
  calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, form, scratch);
}

void relax_step_direct(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                       double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                       const RelaxForm& form, const RelaxFactors&, StokesScratch& scratch, CellSmoother&, bool) {
  // No damping factors are passed on: alpha_mom and alpha_cont have no effect with this kernel.
  direct_solution(u, rho, eta, rhs, a, dt, g, nx, ny, nz, nb, rrms, rmax, form, scratch);
}

void relax_step_xyz(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil&,
                    double, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                    const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch, CellSmoother&,
                    bool reduce) {
  const double am = factors.alpha_mom, ac = factors.alpha_cont;
  // The joint momentum sweep reports three norms, copied below into slots 0 to 2; the continuity
  // sweep fills slot 3 itself.
  Norms3 sq{}, mx{};
  if (on_the_fly_form(form))
    relax_xyzmom_nostencil(u, rho, eta, rhs, g, nx, ny, nz, nb, sq, mx, am, scratch, form);
  else
    relax_xyzmom_divstr(u, rho, eta, rhs, g, nx, ny, nz, nb, sq, mx, am, scratch, form);
  for (int e = 0; e < 3; ++e) {
    rrms[e] = sq[e];
    rmax[e] = mx[e];
  }
  relax_cont_nostencil(u, rho, eta, component(rhs, 4), g, nx, ny, nz, nb, rrms[3], rmax[3], ac, scratch, form);
  if (reduce) reduce_residual_norms(rrms, rmax, g, nx, ny, nz, nb, "relax_all");
}

void relax_step_classic(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil&,
                        double, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                        const RelaxForm& form, const RelaxFactors& factors, StokesScratch& scratch, CellSmoother&,
                        bool reduce) {
  const double am = factors.alpha_mom, ac = factors.alpha_cont;
  relax_zmom_oldstyle(u, rho, eta, component(rhs, 3), g, nx, ny, nz, nb, rrms[2], rmax[2], am, scratch, form);
  relax_cont_nostencil(u, rho, eta, component(rhs, 4), g, nx, ny, nz, nb, rrms[3], rmax[3], ac, scratch, form);
  rrms[0] = rrms[1] = rmax[0] = rmax[1] = 0;
  if (!control.twod_xz)
    relax_ymom_oldstyle(u, rho, eta, component(rhs, 2), g, nx, ny, nz, nb, rrms[1], rmax[1], am, scratch, form);
  if (!control.twod_yz)
    relax_xmom_oldstyle(u, rho, eta, component(rhs, 1), g, nx, ny, nz, nb, rrms[0], rmax[0], am, scratch, form);
  if (reduce) reduce_residual_norms(rrms, rmax, g, nx, ny, nz, nb, "relax_all");
}

void relax_all(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a, double dt,
               const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax, const RelaxForm& form,
               const RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell, bool reduce) {
  const double t0 = dclock();
  // The row pointer is null in a default-built RelaxForm, so this stops the run before the call
  // through it.
  ORV_CHECK(form.row != nullptr, "relax_all", "no relaxation kernel resolved");
  form.row->smooth(u, rho, eta, rhs, a, dt, g, nx, ny, nz, nb, rrms, rmax, form, factors, scratch, cell, reduce);
  timing_add(timing_t::relax, t0);
}

void flag_hiresidual_cells(const CView5& res, const FView<bool, 4>& flags, int nx, int ny, int nz, int nb,
                           const Norms4& rrms, const Norms4& rmax) {
  // Marks are only ever set after this, so overlapping neighbourhoods of several cells simply
  // merge.
  flags.fill(false);
  // One threshold serves all four equations: rrms of 1, 2, 4 and 3 gives big = 4, and a cell needs
  // a component above 8.
  double big = rrms[0];
  for (int e = 1; e < 4; ++e) big = rrms[e] > big ? rrms[e] : big;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          double m = res(i, j, k, b, 1);
          for (int c = 2; c <= 4; ++c) m = res(i, j, k, b, c) > m ? res(i, j, k, b, c) : m;
          // Written as a negated test so that a NaN in m or big leaves the cell unmarked. A
          // residual of zero everywhere marks nothing either, since 0 > 0 is false.
          if (!(m > 2 * big)) continue;
          // For a cell at i = 0 this writes index -1, and at i = nx - 1 index nx, so flags needs a
          // ghost layer on each side. relax_cell reads interior flags only.
          for (int kk = k - 1; kk <= k + 1; ++kk)
            for (int jj = j - 1; jj <= j + 1; ++jj)
              for (int ii = i - 1; ii <= i + 1; ++ii) flags(ii, jj, kk, b) = true;
        }
}

}  // namespace orv
