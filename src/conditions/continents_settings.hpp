// Continent options: rigid rafts on the top boundary or continents carried by
// tracers, never both.
#pragma once

namespace orv {

// Start-up check of group continents: at most 16 continents, and at least
// one raft when rafts are on; several rafts always move; rafts and
// continental tracers exclude each other; continental tracers switch tracers
// on; belt and suture flags are cleared where the chosen representation has
// no use for them. Every process calls it and prints its messages.
void check_continents();

}  // namespace orv
