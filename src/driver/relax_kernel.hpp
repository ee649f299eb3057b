// Choice of the relaxation kernel of the Stokes solver: reconciles the
// kernel named by relax_kernel with the density-jump stabilisation, derives
// whether the operator stencils are stored, announces the choice and, for
// the direct solver, switches multigrid off. The kernels and their names
// are the rows of stokes/relax_kernels.hpp.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "stokes/relax_kernels.hpp"

namespace orv {

// Runs on every process (settings everywhere, lines on process 0 written to
// `out`). An unknown kernel, or density-jump stabilisation in a cylindrical
// domain, ends the run. Collective (it opens with a barrier).
void choose_relax_kernel(std::ostream& out);

}  // namespace orv
