#include "stokes/stokes_solve.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "conditions/scalar_bcs.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "rheology/visc_to_coarse.hpp"
#include "state/control.hpp"
#include "state/iterpars.hpp"
#include "state/multig.hpp"
#include "state/viscostuff.hpp"
#include "stokes/coarse_coefficients.hpp"
#include "stokes/cycle_control.hpp"
#include "stokes/level_hierarchy.hpp"
#include "stokes/mean_flow.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/residuals.hpp"
#include "parallel/field_layout.hpp"

namespace orv {

std::string missing_solver_path() {
  if (iterpars.outer_eta_iter || iterpars.inner_eta_iter)
    return "ERROR: a flow-dependent viscosity needs the viscosity update between Stokes solves, which is not "
           "available in this build";
  if (iterpars.store_stencil) return "ERROR: stored operator stencils are not available in this build";
  return "";
}

void rho_multi(FView<const double, 4> rho, SolverData& sd) {
  geominfo_levels& gm = sd.gm;
  for (int ig = 0; ig < multig.ngrid; ++ig) {
    const geominfo& gf = gm(ig, 0);
    const geominfo& gc = gm(ig + 1, 0);
    FArray<double, 4>& rc = sd.rhoc[ig + 1];
    if (!rc.allocated()) rc.allocate(scalar_layout(gc));
    const FView<const double, 4> rf = ig == 0 ? rho : FView<const double, 4>(sd.rhoc[ig].view());
    rho_to_coarse(rf, gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, gf, gm(ig, 1), rc.view(), gc.nxpn, gc.nypn, gc.nzpn,
                  gc.nbpn, gc);
  }
}

void visc_multi(FView<double, 5> eta, SolverData& sd) {
  const double t0 = dclock();
  geominfo_levels& gm = sd.gm;
  const int nv = viscostuff.nviscpoints;
  for (int ig = 1; ig <= multig.ngrid; ++ig) {
    const geominfo& g = gm(ig, 0);
    if (!sd.etac[ig].allocated())
      sd.etac[ig].allocate(multi_layout(g, nv));
  }
  for (int ig = 0; ig < multig.ngrid; ++ig) {
    const FView<double, 5> ef = ig == 0 ? eta : sd.etac[ig].view();
    visc_to_coarse(ef, gm(ig, 0), gm(ig, 1), sd.rhoc[ig + 1].view(), sd.etac[ig + 1].view(), gm(ig + 1, 0));
  }
  timing_add(timing_t::viscmulti, t0);
}

void multigrid_solve(FView<double, 5> u, FView<const double, 4> rho, FView<double, 5> eta,
                     FView<const double, 5> rhs, const geominfo& g, double resmax, double deta_max, SolverData& sd) {
  (void)g;  // the hierarchy starts from the finest grid record itself
  if (const std::string missing = missing_solver_path(); !missing.empty()) fatal_stop(missing);
  setup_multi(false, sd.gm);
  rho_multi(rho, sd);
  visc_multi(eta, sd);

  const FinestFields f{u, rho, eta, rhs};
  double change = 1e10;
  int iter_eta = 0, nvee = 0;
  while (change > deta_max && iter_eta < viscostuff.maxits_eta) {
    nvee = vee_cycles(f, sd, resmax);
    // A flow-dependent viscosity would be recomputed and the cycles
    // repeated here; such runs are refused at start-up in this build.
    change = 0.0;
    ++iter_eta;
  }
  const geominfo& g0 = sd.gm(0, 0);
  const int nx = g0.nxpn, ny = g0.nypn, nz = g0.nzpn, nb = g0.nbpn;
  free_level_records(sd.gm);
  if (nvee > 0 || iter_eta > 1) rm_unconstrained_vh(u, nx, ny, nz, nb);
}

void iter_solve(FView<const double, 4> rho, FView<double, 5> eta, FView<double, 5> u, FView<const double, 5> rhs,
                const geominfo& g, double resmax, double deta_max) {
  if (const std::string missing = missing_solver_path(); !missing.empty()) fatal_stop(missing);
  const bool me0 = control.me0, quiet = control.quiet;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const FView<const double, 6> a;  // no stored stencils in this build
  FArray<double, 5> res(vp_layout(g));
  std::array<double, 4> rrms{}, rmax{};

  double rms = rhs_scale(rhs, eta, g);
  if (rms == 0.0) {
    // Laterally uniform, zero right-hand side: scale by the initial residual.
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax);
    rms = initial_residual_scale(rrms, true);
  }
  if (!std::isfinite(rms)) fatal_stop(without_newline(free_line("ERROR in iter_solve: right-hand side scale", rms)));
  if (me0 && !quiet)
    fprint("(a,1pe10.2)",
           iterpars.normalize_res_by_eta ? "Iter_solve: rms rhs (normalized by viscosity) =" : "Iter_solve: rms rhs =",
           rms);
  // A zero scale means a zero right-hand side and residual: nothing to solve.
  const double scale = rms == 0.0 ? 1.0 : rms;
  const double contfac = continuity_factor(scale);

  double change = 1e10;
  int iter_eta = 0, steps = 0;
  while (change > deta_max && iter_eta <= viscostuff.maxits_eta) {
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax);
    if (me0 && !quiet)
      fprint("(a,4(1pe10.3))", " Initial rrms :", rrms[0] / scale, rrms[1] / scale, rrms[2] / scale,
             contfac * rrms[3]);
    double measure = rms == 0.0 ? 0.0 : residual_measure(rrms, scale, contfac, true);
    int iter = 1;
    if (iterpars.maxits > 0 && measure > resmax) {
      do {
        relax_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, rrms, rmax);
        if (control.total_pressure) enforce_pzerosurf(u, g);
        measure = residual_measure(rrms, scale, contfac, true);
        if (!std::isfinite(measure))
          fatal_stop(without_newline(free_line("ERROR in iter_solve: residual measure not finite at step", iter)));
        if ((iter == 1 || iter % 10 == 0 || control.verbose) && me0 && !quiet)
          fprint("(a,i6,4(1pe10.3))", "iter,rrms :", iter, rrms[0] / scale, rrms[1] / scale, rrms[2] / scale,
                 contfac * rrms[3]);
        gflush();
        ++iter;
      } while (iter <= iterpars.maxits && measure > resmax);
    }
    steps = iter - 1;
    gflush();
    if (me0 && !quiet) print_free("Final #Iterations :", steps);
    if (me0 && measure > resmax) print_free("WARNING: CONVERGENCE CRITERION NOT SATISFIED");
    // A flow-dependent viscosity would be recomputed here; refused at
    // start-up in this build.
    change = 0.0;
    ++iter_eta;
  }
  if (steps > 0 || iter_eta > 1) rm_unconstrained_vh(u, nx, ny, nz, nb);
}

}  // namespace orv
