/*
 * Solves the flow in nested iterations: the inner one lowers the residual, the outer one
 * recomputes the viscosity from the new flow until its change is small enough. The multigrid path
 * first makes the levels, then fills the coarse densities, viscosities and stencils in that order,
 * because each stage reads what the one before left in SolverData. The single-grid path needs none
 * of these copies and keeps its stencils to itself. Both paths finish by checking the interior
 * values on every process.
 */
#include "stokes/stokes_solve.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "multigrid/coarse_coefficients.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/fatal_every.hpp"
#include "conditions/scalar_bcs.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "rheology/calc_visc.hpp"
#include "rheology/visc_to_coarse.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"
#include "stokes/cycle_control.hpp"
#include "conditions/mean_flow.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/residuals.hpp"
#include "stokes/stencils.hpp"
#include "parallel/field_layout.hpp"
#include "base/console_lines.hpp"

namespace orv {

// Each level is restricted from the next finer one, so the loop must run from fine to coarse. The
// caller's field serves as level 0; the copies start at index 1.
void rho_multi(FView<const double, 4> rho, SolverData& sd) {
  const LevelHierarchy& h = sd.levels;
  const geominfo_levels& gm = h.gm;
  for (int ig = 0; ig < h.ngrid; ++ig) {
    const geominfo& gf = gm(ig, 0);
    const geominfo& gc = gm(ig + 1, 0);
    FArray<double, 4>& rc = sd.rhoc[ig + 1];
    if (!rc.allocated()) rc.allocate(scalar_layout(gc));
    const FView<const double, 4> rf = ig == 0 ? rho : FView<const double, 4>(sd.rhoc[ig].view());
    rho_to_coarse(rf, gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, gf, gm(ig, 1), rc.view(), gc.nxpn, gc.nypn, gc.nzpn,
                  gc.nbpn, gc);
  }
}

// Needs rho_multi to have run for the current density, since each restriction is also given the
// density of the coarser level.
void visc_multi(FView<double, 5> eta, SolverData& sd) {
  const double t0 = dclock();
  const LevelHierarchy& h = sd.levels;
  const geominfo_levels& gm = h.gm;
  const int nv = viscostuff.nviscpoints;
  for (int ig = 1; ig <= h.ngrid; ++ig) {
    const geominfo& g = gm(ig, 0);
    if (!sd.etac[ig].allocated())
      sd.etac[ig].allocate(multi_layout(g, nv));
  }
  // Each pass reads the viscosity that the pass before has just written, so the levels cannot be
  // taken in another order.
  for (int ig = 0; ig < h.ngrid; ++ig) {
    const FView<double, 5> ef = ig == 0 ? eta : sd.etac[ig].view();
    visc_to_coarse(ef, gm(ig, 0), gm(ig, 1), sd.rhoc[ig + 1].view(), sd.etac[ig + 1].view(), gm(ig + 1, 0));
  }
  timing_add(timing_t::viscmulti, t0);
}

void stencil_multi(FView<const double, 5> eta, FView<const double, 4> rho, SolverData& sd) {
  if (!sd.settings.iter.store_stencil) ORV_FAIL(collective, "ERROR: stencil_multi called when store_stencil=.false.");
  const double t0 = dclock();
  const LevelHierarchy& h = sd.levels;
  const geominfo_levels& gm = h.gm;
  for (int ig = 0; ig <= h.ngrid; ++ig) {
    const geominfo& g = gm(ig, 0);
    const auto b = stencil_layout(g);
    FArray<double, 6>& a = sd.aall[ig];
    bool same = a.allocated();
    // Compares all six bounds, so that a level whose size has changed gets a new array while an
    // unchanged one is reused.
    for (int d = 0; d < 6 && same; ++d) same = a.lbound(d + 1) == b[d].lo && a.ubound(d + 1) == b[d].hi;
    if (!same) a.allocate(b);
    // A process that holds no part of a coarse level builds nothing there.
    if (g.idle) continue;
    // Level 0 has no copy in SolverData; the caller's fields take its place.
    const FView<const double, 5> e = ig == 0 ? eta : FView<const double, 5>(sd.etac[ig].view());
    const FView<const double, 4> r = ig == 0 ? rho : FView<const double, 4>(sd.rhoc[ig].view());
    operator_stencils(e, r, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, false, sd.dt, a.view());
  }
  timing_add(timing_t::viscmulti, t0);
}

// The order matters: the finest viscosity is rewritten first, then restricted, then turned into
// stencils. Leaving out a later step would let the levels work with different viscosities.
double new_visc_stencil_multi(const ViscosityRefresh& v, FView<const double, 5> u, FView<const double, 4> rho,
                              SolverData& sd) {
  double change = 0.0;
  calc_visc_change(v.temp, v.comp, v.fmelt, u, rho, v.eta, sd.levels.gm(0, 0), sd.form.walls(), change,
                   sd.cell.ivisc_flag);
  // Checked before the restriction, so that a bad viscosity does not spread to the coarse levels.
  // A NaN change would also end the outer loop as if converged, because NaN > deta_max is false.
  ORV_CHECK(std::isfinite(change), "new_visc_stencil_multi", "viscosity change not finite");
  visc_multi(v.eta, sd);
  if (sd.settings.iter.store_stencil) stencil_multi(v.eta, rho, sd);
  return change;
}

// Rewrites both v.eta and a in place, so views that the caller already holds see the new values.
double visc_stencil_change(const ViscosityRefresh& v, FView<const double, 5> u, FView<const double, 4> rho,
                           const geominfo& g, double dt, FView<double, 6> a, int& ivisc_flag,
                           bool store_stencil, const WallValues& walls) {
  double change = 0.0;
  calc_visc_change(v.temp, v.comp, v.fmelt, u, rho, v.eta, g, walls, change, ivisc_flag);
  ORV_CHECK(std::isfinite(change), "viscosity change not finite");
  if (store_stencil) operator_stencils(v.eta, rho, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, false, dt, a);
  return change;
}

namespace {

// A solve whose residual norms looked fine may still leave values that are
// not finite (a viscosity of the wrong sign, say, hides them from the
// norms): they would reach every field and file of the run. Counted over
// the cells of every process; the run stops on every process alike.
void check_solution_finite(FView<const double, 5> u, const geominfo& g, const char* routine) {
  // Only the cells 0..n-1 are counted, not the ghosts. A point with two bad velocity components
  // counts twice.
  int bad[2] = {0, 0};  // velocity, pressure
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = 0; i < g.nxpn; ++i) {
          for (int c = 1; c <= 3; ++c)
            if (!std::isfinite(u(i, j, k, ib, c))) ++bad[0];
          if (!std::isfinite(u(i, j, k, ib, 4))) ++bad[1];
        }
  // Summing first gives every process the same counts, so all of them take the same branch into
  // the collective failure, even those whose own values are fine.
  gisum(bad, 2, g);
  if (bad[0] > 0 || bad[1] > 0)
    ORV_FAIL(collective, "ERROR in " + std::string(routine) + ": the solution is not finite (pressure at " +
                             std::to_string(bad[1]) + " points, velocity components at " + std::to_string(bad[0]) +
                             ")");
}

// The outer viscosity iteration stopped at its limit with the viscosity
// still changing: the run goes on with the last solution, but says so.
void report_visc_limit(int passes, double change, double deta_max) {
  console::line(console::always, "WARNING: viscosity iteration not converged after", passes, "passes: rms change =",
                change, "> eta_conv =", deta_max);
}

}  // namespace

// Prepares all levels once, then alternates cycles and viscosity updates. With maxits_eta = 0 no
// cycle runs and u is only checked.
void multigrid_solve(FView<double, 5> u, FView<const double, 4> temp, FView<const double, 5> comp,
                     FView<const double, 5> fmelt, FView<const double, 4> rho, FView<double, 5> eta,
                     FView<const double, 5> rhs, double resmax, double deta_max, SolverData& sd) {
  const StokesSettings& s = sd.settings;
  // Must come first: the three calls after it take the number of levels and their sizes from this
  // hierarchy.
  ensure_levels(false, sd.levels, s.multi);
  rho_multi(rho, sd);
  visc_multi(eta, sd);
  if (s.iter.store_stencil) stencil_multi(eta, rho, sd);

  const FinestFields f{u, rho, eta, rhs};
  // Views, not copies: eta here and in f is the same memory, so the next cycles work with the
  // recomputed viscosity.
  const ViscosityRefresh refresh{temp, comp, fmelt, eta};
  // A large start value that lets the first pass run before any change has been measured.
  double change = 1e10;
  int iter_eta = 0, nvee = 0;
  // At most maxits_eta passes; a pass that needed no cycle, or a viscosity
  // that does not depend on the flow, ends the iteration.
  while (change > deta_max && iter_eta < s.maxits_eta) {
    nvee = vee_cycles(f, sd, resmax, &refresh);
    if (nvee > 0 && s.iter.outer_eta_iter) {
      change = new_visc_stencil_multi(refresh, u, rho, sd);
      report_visc_iteration(iter_eta, change);
    } else {
      change = 0.0;
    }
    ++iter_eta;
  }
  // With maxits_eta = 3, deta_max = 0.001 and changes of 0.02, 0.01 and 0.005, the loop ends at
  // its limit and this warns. A pass without cycles sets change to 0 and stays silent.
  if (s.iter.outer_eta_iter && iter_eta > 0 && change > deta_max) report_visc_limit(iter_eta, change, deta_max);
  const geominfo& g0 = sd.levels.gm(0, 0);
  const int nx = g0.nxpn, ny = g0.nypn, nz = g0.nzpn, nb = g0.nbpn;
  // nvee holds only the last pass. If the first pass ran 4 cycles and the second none, nvee is 0
  // but iter_eta is 2, and u has still changed.
  if (nvee > 0 || iter_eta > 1) rm_unconstrained_vh(u, nx, ny, nz, nb, sd.form.walls());
  check_solution_finite(u, g0, "multigrid_solve");
}

// Works on one grid with smoothing steps alone. The residual scale is fixed once before the outer
// loop, so later passes are measured against the same value even after the viscosity has changed.
void iter_solve(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
                FView<const double, 4> rho, FView<double, 5> eta, FView<double, 5> u, FView<const double, 5> rhs,
                const geominfo& g, double resmax, double deta_max, SolverData& sd) {
  const StokesSettings& s = sd.settings;
  const iterpars_t& it = s.iter;
  const WallValues& walls = sd.form.walls();
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The stencils of the finest grid, for this solve only.
  FArray<double, 6> stencils;
  if (it.store_stencil) {
    stencils.allocate(stencil_layout(g));
    operator_stencils(eta, rho, g, nx, ny, nz, nb, false, sd.dt, stencils.view());
  }
  // Looks at the same memory that visc_change rebuilds, so the smoother gets the new stencils
  // without a new view. Without store_stencil nothing has been allocated behind it.
  const FView<const double, 6> a = stencils.view();
  FArray<double, 5> res(vp_layout(g));
  std::array<double, 4> rrms{}, rmax{};
  // The viscosity recomputation of a flow-dependent rheology, with the
  // stencils rebuilt; it returns the rms relative change, the same on
  // every process.
  const ViscosityRefresh refresh{temp, comp, fmelt, eta};
  auto visc_change = [&] { return visc_stencil_change(refresh, u, rho, g, sd.dt, stencils.view(), sd.cell.ivisc_flag, it.store_stencil,
                                                     sd.form.walls());
  };

  double rms = rhs_scale(rhs, eta, g, it.normalize_res_by_eta);
  // The walls' velocities enter through the ghosts: set them before any
  // residual, as the multigrid cycles do.
  vp_sidesbcs(u, g, walls);
  // The initial residual can serve as scale only because the ghosts were set just above; it is
  // computed from u as it was passed in.
  if (rms == 0.0) {
    // Laterally uniform, zero right-hand side: scale by the initial residual.
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, sd.form, sd.scratch);
    rms = initial_residual_scale(rrms, it.normalize_res_by_eta, true);
  }
  if (!std::isfinite(rms)) ORV_FAIL(collective, without_newline(free_line("ERROR in iter_solve: right-hand side scale", rms)));
  console::form("(a,1pe10.2)",
                it.normalize_res_by_eta ? "Iter_solve: rms rhs (normalized by viscosity) ="
                                              : "Iter_solve: rms rhs =",
                rms);
  // A zero scale means a zero right-hand side and residual: nothing to solve.
  const double scale = rms == 0.0 ? 1.0 : rms;
  // Derived from the guarded scale, so a zero right-hand side causes no division by zero here or
  // in the printed norms.
  const double contfac = continuity_factor(scale, it.normalize_res_by_eta);

  double change = 1e10;
  int iter_eta = 0, steps = 0;
  while (change > deta_max && iter_eta <= s.maxits_eta) {
    // Recomputed in each outer pass, since a new viscosity changes the residual of the same u.
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, sd.form, sd.scratch);
    console::form("(a,4(1pe10.3))", " Initial rrms :", rrms[0] / scale, rrms[1] / scale, rrms[2] / scale,
                  contfac * rrms[3]);
    // A zero scale forces the measure to 0, so for a non-negative resmax the smoothing loop is
    // skipped.
    double measure = rms == 0.0 ? 0.0 : residual_measure(rrms, scale, contfac, true);
    int iter = 1;
    if (it.maxits > 0 && measure > resmax) {
      do {
        // Skipped at the first step, where the viscosity is still the one that the residual above
        // was computed with.
        if (iter > 1 && it.inner_eta_iter) change = visc_change();
        relax_all(u, rho, eta, rhs, a, sd.dt, g, nx, ny, nz, nb, rrms, rmax, sd.form, sd.relax, sd.scratch, sd.cell);
        if (control.total_pressure) enforce_pzerosurf(u, g);
        measure = residual_measure(rrms, scale, contfac, true);
        // Without this stop a NaN would look like success: NaN > resmax is false and would end the
        // loop without a warning.
        if (!std::isfinite(measure))
          ORV_FAIL(collective, without_newline(free_line("ERROR in iter_solve: residual measure not finite at step", iter)));
        // Prints steps 1, 10, 20 and so on, or each step when verbose.
        if (iter == 1 || iter % 10 == 0 || control.verbose)
          console::form("(a,i6,4(1pe10.3))", "iter,rrms :", iter, rrms[0] / scale, rrms[1] / scale, rrms[2] / scale,
                        contfac * rrms[3]);
        gflush();
        ++iter;
      } while (iter <= it.maxits && measure > resmax);
    }
    // iter is already one ahead when the loop ends: after 5 steps it is 6. If the loop never ran
    // it is still 1, giving 0 steps.
    steps = iter - 1;
    gflush();
    console::line("Final #Iterations :", steps);
    if (measure > resmax) console::line(console::always, "WARNING: CONVERGENCE CRITERION NOT SATISFIED");
    if (it.outer_eta_iter) {
      change = visc_change();
      report_visc_iteration(iter_eta, change);
    } else {
      // Also discards a change left by the inner updates, so that without the outer iteration a
      // single pass is made.
      change = 0.0;
    }
    ++iter_eta;
  }
  if (it.outer_eta_iter && iter_eta > 0 && change > deta_max) report_visc_limit(iter_eta, change, deta_max);
  // steps covers the last pass only; iter_eta > 1 catches a solve whose earlier pass moved u while
  // the last one needed no step.
  if (steps > 0 || iter_eta > 1) rm_unconstrained_vh(u, nx, ny, nz, nb, sd.form.walls());
  check_solution_finite(u, g, "iter_solve");
}

}  // namespace orv
