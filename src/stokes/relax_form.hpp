// The smoother and residual form of the Stokes solver as the relaxation
// kernel's name selects them, resolved once at start-up (the driver's
// choice of kernel is the one reader of the name), and the damping factors
// of the smoothers, which the multigrid lowers while it runs.
#pragma once

#include "state/iterpars.hpp"

namespace orv {

// The smoother family: the leading letters of the kernel's name.
enum class RelaxKernel : unsigned char {
  classic,  // "classic": z momentum, continuity, y, x momentum, each on the fly
  xyz,      // "xyz...": the three momentum equations together, then continuity
  stencil,  // "stencil...": the classic order with the stored stencils
  cell,     // "cell...": the cell-wise coupled smoother
  direct,   // "direct...": the dense direct solution of the whole level
};

struct RelaxForm {
  RelaxKernel kernel = RelaxKernel::classic;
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
};

// The damping of the smoothers' corrections: momentum (velocities) and
// continuity (pressure). A solver starts from the settings alpha_mom and
// alpha_cont and keeps what it lowers them to for the rest of the run.
struct RelaxFactors {
  double alpha_mom = 0.0;
  double alpha_cont = 0.0;
};

// The settings' factors, for a solver's start.
inline RelaxFactors relax_factors_of_settings() { return {iterpars.alpha_mom, iterpars.alpha_cont}; }

}  // namespace orv
