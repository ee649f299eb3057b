#include "stokes/solver_settings.hpp"

#include "base/fatal.hpp"
#include "state/multig.hpp"
#include "state/viscostuff.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/stencils.hpp"

namespace orv {

std::string refused_solver_setting() {
  if (std::string missing = missing_smoother(); !missing.empty()) return missing;
  if (std::string shape = stencil_shape_refusal(); !shape.empty()) return shape;
  if (multig.direct_coarse_soln)
    return "ERROR: direct_coarse_soln: a direct solution on the coarsest level is not available "
           "(direct_coarse_soln needs updating)";
  if (viscostuff.maxits_eta < 1)
    return "ERROR: maxits_eta = " + std::to_string(viscostuff.maxits_eta) +
           ": the outer viscosity iteration needs at least one pass";
  return "";
}

void check_solver_settings() {
  if (const std::string text = refused_solver_setting(); !text.empty()) fatal_stop(text);
}

}  // namespace orv
