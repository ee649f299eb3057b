// What the multigrid solvers keep from one solve to the next: the smoother
// and residual form that the kernel's name selects, the values the Stokes
// solver tunes while it runs (started from the settings, which it never
// writes), the level hierarchies (built once, rebuilt only when the grid or
// the process layout changes), the coarse-level densities and viscosities,
// the stored stencils of the operator, the work arrays of the cycles and the
// scratch arrays of the operator, and the solver's copy of its settings
// with the kernel bound to it and to the run's wall values. The Stokes
// solver (stokes_solver.hpp) owns one SolverData and passes it by reference
// to the solves; nothing of it is global.
#pragma once

#include <array>

#include "base/farray.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/level_records.hpp"
#include "stokes/relax_cell.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"
#include "stokes/stokes_settings.hpp"

namespace orv {

inline constexpr int max_coarse_levels = 20;

// Work arrays of the cycles: the correction and the restricted residual of
// every coarse level and one residual array as long as the longest level's
// field. Kept from solve to solve (a solve of the same hierarchy reuses
// them; each cycle overwrites what it reads), so that a time step allocates
// and first touches no level-sized memory.
struct CycleWork {
  std::array<FArray<double, 5>, max_coarse_levels + 1> uc, rc;
  FArray<double, 1> restmp;
  // Fits the arrays to the levels 0..ngrid of gm, reallocating only those
  // whose shape changed.
  void allocate(const geominfo_levels& gm, int ngrid);
};

// What the cycle control of the Stokes multigrid tunes between cycles: the
// share of the prolonged correction that a level takes (halved when a cycle
// diverges, then let grow back towards 1) and the pre- and post-smoothing
// sweeps (kernel "cell": raised on slow convergence, lowered on fast).
struct CycleTuning {
  double alpha_multi = 0.0;
  int nrelax1 = 0;
  int nrelax2 = 0;
};

// The settings' values (multi), for a solver's start.
CycleTuning cycle_tuning_of_settings(const StokesSettings& s);

struct SolverData {
  // Made once the settings are final (after start-up): a copy of them, the
  // form their kernel's name selects bound to that copy and to walls (which
  // must outlive the solver), and the tuned values from the settings.
  SolverData(const StokesSettings& settings, const WallValues& walls);
  // The form points into the object: it stays where it was made.
  SolverData(const SolverData&) = delete;
  SolverData& operator=(const SolverData&) = delete;

  // The solver's settings, as start-up left them; no routine of the solver
  // reads them from the records.
  const StokesSettings settings;
  // The smoother and residual form of every Stokes solve, with the settings
  // above and the run's wall values bound.
  RelaxForm form;
  // The smoothers' damping and the cycles' tuning: each solve starts from
  // where the previous one left them.
  RelaxFactors relax;
  CycleTuning cycle;

  // Density and viscosity (all slots) of the coarse levels 1..ngrid; entry 0
  // stays empty, the finest level uses the caller's fields. Allocated when
  // first needed, kept for the run and refilled at every solve.
  std::array<FArray<double, 4>, max_coarse_levels + 1> rhoc;
  std::array<FArray<double, 5>, max_coarse_levels + 1> etac;
  // Stored operator stencils (1:17, -1:nx, -1:ny, -1:nz, 1:nb, 1:4) of the
  // levels 0..ngrid, with kernels that store them.
  std::array<FArray<double, 6>, max_coarse_levels + 1> aall;
  // Work arrays of the cycles.
  CycleWork work;
  // The hierarchy of the Stokes solver, coarsened in every direction; the
  // implicit conduction and the full Poisson solve use it too.
  LevelHierarchy levels;
  // The hierarchy of the horizontal Poisson solve (z is never coarsened).
  LevelHierarchy horizontal_levels;
  // Scratch arrays of the operator and the smoothers, grown to the largest
  // level they served.
  StokesScratch scratch;
  // Inverse cell matrices of the cell-wise coupled smoother, of the level
  // it relaxed last (kernel "cell").
  CellSmoother cell;
  // The finest right-hand side of the solve with the part along the free
  // rotation of the shell that its residual cannot lose (rotation_mode.hpp);
  // used only where the walls leave that rotation free.
  FArray<double, 5> rhs_balanced;
  // The time step the next solve is for: the density-jump stabilisation of
  // the stencils looks ahead by it. The time loop sets it to the step's time
  // step before each solve (0 on the first pass); 0 outside the time loop.
  double dt = 0;
};

}  // namespace orv
