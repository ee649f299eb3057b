// Choice of the relaxation kernel of the Stokes solver: reconciles the
// kernel named by relax_kernel with the density-jump stabilisation, derives
// whether the operator stencils are stored, announces the choice and, for
// the direct solver, switches multigrid off; resolves a name into the form
// that the solver's data holds.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "stokes/relax_form.hpp"

namespace orv {

// Runs on every process (settings everywhere, lines on process 0 written to
// `out`). An unknown kernel, or density-jump stabilisation in a cylindrical
// domain, ends the run. Collective (it opens with a barrier).
void choose_relax_kernel(std::ostream& out);

// The smoother and residual form that a kernel name selects (its first
// eight characters, blank-padded): the one reading of the name. None for a
// name that begins with no kernel's letters.
std::optional<RelaxForm> relax_form_of(const std::string& name);

// The same for a name that must select a kernel: one that does not ends
// the run on every process with "ERROR: unrecognised relax_kernel" and the
// name.
RelaxForm resolve_relax_kernel(const std::string& name);

}  // namespace orv
