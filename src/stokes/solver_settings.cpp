#include "stokes/solver_settings.hpp"

#include "base/fatal.hpp"
#include "state/multig.hpp"
#include "state/viscostuff.hpp"
#include "stokes/stencils.hpp"
#include "stokes/residuals.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"

namespace orv {

std::string refused_solver_setting(const RelaxForm& form) {
  if (std::string shape = stencil_shape_refusal(); !shape.empty()) return shape;
  // The Cartesian on-the-fly momentum form has one isotropic shear
  // viscosity and no anti-squeeze terms; it would stop at its first sweep.
  if (on_the_fly_form(form)) {
    const std::string k = "ERROR: relax_kernel '" + iterpars.relax_kernel + "': the on-the-fly momentum form ";
    if (viscostuff.aniso_visc_shear) return k + "does not take aniso_visc_shear";
    if (grid.anti_squeeze) return k + "does not take anti_squeeze (on by default in 2-D Cartesian runs)";
  }
  if (multig.direct_coarse_soln)
    return "ERROR: direct_coarse_soln: a direct solution on the coarsest level is not available "
           "(direct_coarse_soln needs updating)";
  return "";
}

void check_solver_settings(const RelaxForm& form) {
  if (const std::string text = refused_solver_setting(form); !text.empty()) ORV_FAIL(collective, text);
}

}  // namespace orv
