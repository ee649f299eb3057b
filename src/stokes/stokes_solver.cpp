/*
 * Hands the fields of a solve to the multigrid or the single-grid routine, which share the solver
 * state in sd_.
 */
#include "stokes/stokes_solver.hpp"

#include "stokes/relax_kernels.hpp"
#include "stokes/stokes_solve.hpp"

namespace orv {

StokesSolver::StokesSolver(const StokesSettings& settings, const WallValues& walls) : sd_(settings, walls) {}

void StokesSolver::solve(const StokesFields& f, double tolerance) {
  const StokesSettings& s = sd_.settings;
  // The two routines take the same fields in different orders: u comes first for multigrid but
  // after eta for the iteration, which also needs the grid record.
  if (s.multigrid)
    multigrid_solve(f.u, f.temp, f.comp, f.fmelt, f.rho, f.eta, f.rhs, tolerance, s.eta_conv, sd_);
  else
    iter_solve(f.temp, f.comp, f.fmelt, f.rho, f.eta, f.u, f.rhs, f.g, tolerance, s.eta_conv, sd_);
}

void StokesSolver::solve_multigrid(const StokesFields& f, double tolerance) {
  multigrid_solve(f.u, f.temp, f.comp, f.fmelt, f.rho, f.eta, f.rhs, tolerance, sd_.settings.eta_conv, sd_);
}

bool StokesSolver::direct() const { return sd_.form.row->direct; }

// The settings give the base values; damping and sweep counts are then overwritten from sd_, so
// later tuning reaches the Poisson solves.
PoissonSmoothing StokesSolver::poisson_smoothing() const {
  PoissonSmoothing sm = poisson_smoothing_of_settings(sd_.settings);
  sm.alpha = sd_.relax.alpha_mom;
  sm.nrelax1 = sd_.cycle.nrelax1;
  sm.nrelax2 = sd_.cycle.nrelax2;
  return sm;
}

}  // namespace orv
