// The time loop: every pass moves the fields from the old time to the new
// one (not on the first pass of a run), refreshes the material fields and
// solves for the flow, then records the diagnostics, tests the stop rules
// and writes a frame when one is due.
#pragma once

#include "driver/fields.hpp"
#include "driver/run_state.hpp"

namespace orv {

// Steps istep0 .. nsteps, or until the stop test fires. Collective.
void time_loop(RunState& rs, FieldArrays& f);

// One pass up to and including the velocity solve, for step rs.istep
// (the first pass when control.first is set). Collective.
void step_to_velocity_solve(RunState& rs, FieldArrays& f);

}  // namespace orv
