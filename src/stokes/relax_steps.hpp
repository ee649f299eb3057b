// The smoother steps and residual forms of the built-in relaxation kernels,
// as the rows of the kernel table name them (stokes/relax_kernels.cpp).
#pragma once

#include "stokes/relax_kernels.hpp"

namespace orv {

// Steps (relax_all.cpp): z momentum, continuity, y and x momentum on the fly
// ("classic"); the three momentum equations together, then continuity
// ("xyz..."); the classic order on the stored stencils ("stencil..."); the
// cell-wise coupled smoother ("cell..."); the dense direct solution of the
// whole level ("direct...").
SmootherStepFn relax_step_classic;
SmootherStepFn relax_step_xyz;
SmootherStepFn relax_step_stencil;
SmootherStepFn relax_step_cell;
SmootherStepFn relax_step_direct;

// Residual forms (residuals.cpp): the classic on-the-fly form; the
// stress-tensor or Cartesian on-the-fly ("xyzNO") momentum forms of the
// "xyz" kernels with continuity on the fly.
ResidualFormFn classic_residual_form;
ResidualFormFn xyz_residual_form;

}  // namespace orv
