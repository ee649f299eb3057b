// Initial fields of a run and its continuation: whether the run continues an
// earlier one, then the tracers, composition, temperature, core state,
// velocity-pressure, composition and melt fields in their order, and the
// start of the frame cadence.
#pragma once

#include "driver/fields.hpp"
#include "driver/run_state.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// The melt start mode of a continued run: with erupt_mode "immediate…"
// imode_melt "random" and amp_melt 0, otherwise imode_melt "read".
void set_continued_melt_mode();

// Runs on every process, after the boundary conditions are set up.
// Collective.
void initial_fields(RunState& rs, FieldArrays& f, TracerStore& ts);

}  // namespace orv
