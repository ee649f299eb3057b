// The continental rafts of a run as they stand: how many there are, their
// sizes, where they are, how fast they move and which are locked to the
// next. The rafts move, lock and merge while the run goes on, so this is
// run state: the main program owns it (within the wall values, which the
// top wall's rules read), setup_bcs starts it from the continents settings,
// init_cont places the rafts, v_cont and adv_cont move them. Every process
// holds the same state.
#pragma once

#include "base/farray.hpp"

namespace orv {

struct RaftState {
  int ncont = 0;  // rafts left (merging two makes one)
  FArray<double, 1> cont_radius{Range{1, 16}};            // half width of each raft
  FArray<double, 2> cont_xy{Range{1, 2}, Range{1, 16}};  // current position of each raft
  FArray<double, 2> cont_v{Range{1, 2}, Range{1, 16}};   // velocity of each raft
  FArray<bool, 1> cont_locked{Range{1, 16}};  // raft i is locked to raft i+1 (raft ncont to raft 1)
};

}  // namespace orv
