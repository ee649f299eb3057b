#include "stokes/solver_data.hpp"

#include "stokes/relax_kernels.hpp"

namespace orv {

CycleTuning cycle_tuning_of_settings(const StokesSettings& s) {
  return {s.multi.alpha_multi, s.multi.nrelax1, s.multi.nrelax2};
}

SolverData::SolverData(const StokesSettings& s, const WallValues& walls)
    : settings(s),
      form(bound_relax_form(settings, walls)),
      relax(relax_factors_of_settings(settings)),
      cycle(cycle_tuning_of_settings(settings)) {
  // Whoever runs on the solver's hierarchies builds and walks them with the
  // solver's settings.
  levels.owner_settings = &settings.multi;
  horizontal_levels.owner_settings = &settings.multi;
}

}  // namespace orv
