// The post-processor after its parameter input: the simulation's option
// checks, the grid, reference state, rheology and boundary data, the
// continuation settings, the tracer store (read from the tracer file of
// frame 0 of the run's own stem on a continued run), and the end. It steps
// no time, solves nothing and writes only the reference-state table, after
// taking the lock of the run's output stem.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "driver/stem_lock.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Continuation mode (with try_continue; otherwise only continue_run is
// cleared): every start mode reads frame 0 of the run's own output stem
// (temperature, composition, melt unless eruption is immediate, tracers
// unless restart_from_meshed_fields_only, the flow with plasticity). No
// file is looked for; of these only the tracer file is read.
void postpro_continuation_settings();

// The set-up sequence, on every process, up to and including check_io;
// `grav` is the 3-D gravity field (one element without gravity_3d), `ts`
// the tracer store, `walls` the wall values (set up for the wall rules),
// `locks` takes the locks of the stems the post-processor writes under.
// Collective.
void postpro_setup(FArray<double, 5>& grav, TracerStore& ts, WallValues& walls, StemLocks& locks);

// Frees the reference state and the grid and ends message passing.
void postpro_shutdown();

}  // namespace orv
