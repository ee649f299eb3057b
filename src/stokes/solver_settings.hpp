// Start-up check of the Stokes solver settings (groups iteration and multi
// and the outer viscosity iteration): what this system cannot do is refused
// before the run starts, naming the key.
#pragma once

#include <string>

#include "stokes/relax_form.hpp"

namespace orv {

// The first refusal as the text of its error, or empty when the settings
// are accepted: a kernel that needs stored stencils in a shape that has
// none (cylindrical and axisymmetric), a direct coarsest-level solution
// (direct_coarse_soln). (An outer viscosity iteration without a single
// pass, maxits_eta < 1, is refused by the range of its key.) form: the
// kernel as resolved from its name.
std::string refused_solver_setting(const RelaxForm& form);

// Ends the run, on every process alike, with that text. Call after the
// relaxation kernel has been chosen.
void check_solver_settings(const RelaxForm& form);

}  // namespace orv
