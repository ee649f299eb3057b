// The time loop: every pass moves the fields from the old time to the new
// one (not on the first pass of a run), refreshes the material fields and
// solves for the flow, then records the diagnostics, tests the stop rules
// and writes a frame when one is due.
#pragma once

#include "driver/fields.hpp"
#include "driver/run_state.hpp"
#include "stokes/stokes_solver.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Steps istep0 .. nsteps, or until the stop test fires. The solver keeps
// its data between solves in `sd`; the tracers live in `ts`. Collective.
void time_loop(RunState& rs, FieldArrays& f, StokesSolver& sd, TracerStore& ts);

// One pass up to and including the velocity solve, for step rs.istep
// (the first pass when rs.first is set). Collective.
void step_to_velocity_solve(RunState& rs, FieldArrays& f, StokesSolver& sd, TracerStore& ts);

}  // namespace orv
