// End of a normal run: why it stopped, the timing table, and the release of
// the grid, message passing and the field arrays.
#pragma once

#include <string>

#include "driver/fields.hpp"
#include "driver/run_state.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// The lines process 0 prints when the run has finished: an empty line,
// "------------------------FINISHED--------------------------", one line per
// reason that holds (steps, model time, clock), and an empty line.
std::string finished_lines(const RunState& rs);

// The end-of-run sequence on every process. Collective.
void end_of_run(RunState& rs, FieldArrays& f, const TracerStore& ts);

}  // namespace orv
