// Hands tracers that left this process's sub-block to the neighbouring
// process that now owns them, wraps positions across periodic sides and, on
// the Yin-Yang shell, hands tracers between the blocks and refreshes the
// copies that each block keeps of the other's tracers in the overlap. Neighbours pair up by the parity of their process coordinate,
// post the receive of the partner's message before their own send, and
// always send the count before the records, so no pair blocks.
#pragma once

#include "tracers/tracer_store.hpp"

namespace orv {

// Every direction, then the Yin-Yang overlap. Collective; a store that the
// arrivals would overflow grows first, and the send buffers grow as needed.
void exchange_tracers(TracerStore& ts);

// exchange_tracers, repeated until no process holds a tracer that lies in
// another process's sub-block (a tracer that moved across more than one
// sub-block is handed on once per exchange). Collective.
void exchange_tracers_far(TracerStore& ts);

// Yin-Yang shell, after tracers were placed or read: each tracer of the
// overlap is kept once, by the block that holds its position (a flagged
// record there is taken as the tracer), and the copies are made. Nothing
// happens on other grids. Collective.
void settle_yinyang_tracers(TracerStore& ts);

// The vertical step alone, after vertical-only moves; a tracer below the
// domain bottom stays. Collective.
void vertical_exchange_tracers(TracerStore& ts);

// Brings tracers that lie outside this process's vertical range (below its
// lowest wall when it is not at the bottom, above its highest wall when it
// is not at the top) to their process: each is reported with "outside:",
// and vertical exchanges repeat until no process holds one. The count is
// summed over all processes, so every process repeats alike. Collective.
void deliver_vertical_strays(TracerStore& ts);

}  // namespace orv
