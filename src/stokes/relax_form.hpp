// The smoother and residual form of the Stokes solver as the relaxation
// kernel's name selects them, resolved at start-up (the table of
// kernels, stokes/relax_kernels.hpp, is the one reader of the name), with what
// every routine of the operator reads besides its fields: the solver's
// settings and the wall values; and the damping factors of the smoothers,
// which the multigrid lowers while it runs.
#pragma once

#include "base/fatal.hpp"
#include "conditions/wall_values.hpp"
#include "stokes/stokes_settings.hpp"

namespace orv {

struct RelaxKernelRow;

// The smoother family a kernel belongs to (its row names it).
enum class RelaxKernel : unsigned char {
  classic,  // "classic": z momentum, continuity, y, x momentum, each on the fly
  xyz,      // "xyz...": the three momentum equations together, then continuity
  stencil,  // "stencil...": the classic order with the stored stencils
  cell,     // "cell...": the cell-wise coupled smoother
  direct,   // "direct...": the dense direct solution of the whole level
};

struct RelaxForm {
  RelaxKernel kernel = RelaxKernel::classic;
  // The kernel's row of the table (stokes/relax_kernels.hpp): its smoother,
  // residual form and policies. Set by relax_form_of.
  const RelaxKernelRow* row = nullptr;
  // "xyz" followed by "NO": the momentum residuals formed on the fly where
  // the grid is Cartesian (on_the_fly_form), else from the stress tensor.
  bool xyz_no = false;
  // Eighth letter "a" or "c": continuity from the stored stencils too, where
  // stencils are stored; else continuity on the fly.
  bool stencil_continuity = false;
  // Eighth letter "a": the stored-stencil sweeps divide by the stored
  // diagonal coefficient, else by the viscosity's diagonal slot.
  bool stored_diagonal = false;
  // Exactly "cell": a level whose residual grows tenfold within its sweeps
  // lowers the damping and starts again from zero.
  bool adjust_damping = false;

  // The operator's context, bound by the solver that holds them (its
  // settings copy and the run's wall values): the smoothers, residuals and
  // transfers take their settings from here and give the wall rules these
  // walls. A form of no solver has none; its use ends the run.
  const StokesSettings* bound_settings = nullptr;
  const WallValues* bound_walls = nullptr;
  const StokesSettings& settings() const {
    ORV_CHECK(bound_settings != nullptr, "RelaxForm", "no solver settings bound");
    return *bound_settings;
  }
  const WallValues& walls() const {
    ORV_CHECK(bound_walls != nullptr, "RelaxForm", "no wall values bound");
    return *bound_walls;
  }
};

// The damping of the smoothers' corrections: momentum (velocities) and
// continuity (pressure). A solver starts from the settings alpha_mom and
// alpha_cont and keeps what it lowers them to for the rest of the run.
struct RelaxFactors {
  double alpha_mom = 0.0;
  double alpha_cont = 0.0;
};

// The settings' factors, for a solver's start.
inline RelaxFactors relax_factors_of_settings(const StokesSettings& s) { return {s.iter.alpha_mom, s.iter.alpha_cont}; }

}  // namespace orv
