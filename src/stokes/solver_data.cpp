#include "stokes/solver_data.hpp"

#include "state/multig.hpp"

namespace orv {

CycleTuning cycle_tuning_of_settings() { return {multig.alpha_multi, multig.nrelax1, multig.nrelax2}; }

SolverData::SolverData(const RelaxForm& relax_form)
    : form(relax_form), relax(relax_factors_of_settings()), cycle(cycle_tuning_of_settings()) {}

}  // namespace orv
