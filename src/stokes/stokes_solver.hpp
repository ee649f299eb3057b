// The Stokes solver of a run: it owns its settings (copied once from the
// records at start-up), its level hierarchies, tuned values, smoother and
// scratch (SolverData), and holds the run's wall values, which its operator
// gives every wall rule. One entry solves given fields to a tolerance; the
// members below it serve the callers that need more of the solver (the time
// step's conduction and viscosity, the frame output, the geoid kernels).
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "state/geominfo.hpp"
#include "stokes/poisson.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/solver_data.hpp"
#include "stokes/stokes_settings.hpp"

namespace orv {

// The fields of one solve on the finest grid g (the shapes of
// stokes_solve.hpp). temp, comp and fmelt are read only to recompute a
// flow-dependent viscosity and may be empty where it does not depend on the
// flow.
struct StokesFields {
  FView<double, 5> u;            // velocity-pressure solution, updated in place
  FView<const double, 4> temp;
  FView<const double, 5> comp, fmelt;
  FView<const double, 4> rho;    // density of the operator
  FView<double, 5> eta;          // viscosity with its slots (rewritten by a viscosity iteration)
  FView<const double, 5> rhs;    // right-hand side
  const geominfo& g;             // the finest grid record
};

class StokesSolver {
 public:
  // settings: as start-up left them (after the choice of kernel); walls:
  // the run's wall values, which must outlive the solver.
  StokesSolver(const StokesSettings& settings, const WallValues& walls);
  StokesSolver(const StokesSolver&) = delete;
  StokesSolver& operator=(const StokesSolver&) = delete;

  // Solves f to the relative residual `tolerance`: the multigrid solve, or
  // the single-grid iteration where multigrid is off, each repeated while a
  // flow-dependent viscosity changes by more than eta_conv. Collective.
  void solve(const StokesFields& f, double tolerance);
  // The multigrid solve whatever the settings choose (the geoid kernels).
  void solve_multigrid(const StokesFields& f, double tolerance);

  const StokesSettings& settings() const { return sd_.settings; }
  // The kernel with the settings and walls bound (frame residuals).
  const RelaxForm& form() const { return sd_.form; }
  // The kernel solves each level at once (the direct solution).
  bool direct() const;
  // The time step the next solve is for (the stencils' look-ahead).
  void set_time_step(double dt) { sd_.dt = dt; }
  // The viscosity-update counter of the cell smoother, which every viscosity
  // recomputation advances.
  int& ivisc_flag() { return sd_.cell.ivisc_flag; }
  // The hierarchy of the solve (the implicit conduction runs on it).
  LevelHierarchy& levels() { return sd_.levels; }
  // The hierarchy of the horizontal Poisson solve.
  LevelHierarchy& horizontal_levels() { return sd_.horizontal_levels; }
  // The Poisson smoothing with the solver's current damping and sweeps.
  PoissonSmoothing poisson_smoothing() const;
  const WallValues& walls() const { return sd_.form.walls(); }
  // Everything the solver keeps (tests and benchmarks drive its parts).
  SolverData& data() { return sd_; }

 private:
  SolverData sd_;
};

}  // namespace orv
