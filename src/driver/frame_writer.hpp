// One frame of output: every field file that group ioin switches on, each
// named by the output stem, its suffix and the frame number: the file rows
// of the table of frame outputs (images/frame_outputs.hpp), in its order.
// The derived quantities come from the frame's products, which the images
// and the profiles share. The temperature file "_t" is written last, so a
// frame whose "_t" file exists is complete; that is what the continuation
// search looks for.
#pragma once

#include "base/farray.hpp"
#include "images/frame_quantities.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Writes frame `inum` on every process (collective); every process must call
// it for the same frame. `prod` holds the frame's derived quantities and
// the fields they are derived from, which the files write; every file's
// header carries the step, the model time and the erupted total of the
// run's melt budget.
void write_frame(FrameProducts& prod, int inum, int istep, double total_time, double erupta_total);

}  // namespace orv
