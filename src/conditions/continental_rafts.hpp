// Rigid continental rafts on the top boundary (switch cont_rafts): squares
// of grid columns around each raft centre that move with the mean flow of
// the top cell layer under them, collide, lock together or merge. The raft
// state (RaftState, at most 16 rafts) is run state that the caller owns and
// hands down; every process computes the same state. Also the initial
// centres of tracer continents and the random suture codes of continental
// columns.
#pragma once

#include <string>
#include <vector>

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"
#include "state/geominfo.hpp"

namespace orv {

// " Initializing continents" (every process); the rafts `r` take the count
// and radii of the continents settings, with rafts the start positions (x 0
// in y-z slices, y 0 in x-z slices), velocities 0, nothing locked, or on a
// continued run the rafts of the history file `name` at model time `time`;
// with continental tracers the centres of a regular pattern of ncont
// continents over the domain.
void init_cont(RaftState& r, const std::string& name, double time);

// Reads the history file records up to the first one whose time is at least
// `time` into the velocities and positions of the ncont rafts `r`; every
// process prints that record. A missing file, or one that ends before such
// a record, ends the run with the file's name.
void continue_cont(RaftState& r, const std::string& name, double time);

// Raft velocities from the velocity-pressure field u of the finest grid g:
// with rafts_move each raft takes the mean horizontal velocity of the top
// cell layer over its square of columns (wrapped periodically), summed over
// all processes; then the collision pass (periodic x only), and with
// cont_collideaction "lock" every locked group moves with the radius-
// weighted mean x velocity of its rafts. Without rafts_move the single raft
// takes minus the mean horizontal velocity of the volume. Updates the
// rafts `r`. Collective.
void v_cont(RaftState& r, FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g);

// Moves every raft of `r` by its velocity times dt (dt/r_surf in
// cylindrical geometry), wrapping into the domain.
void adv_cont(RaftState& r, double dt);

// Merges rafts i and j of `r` into raft min(i, j) (radius-weighted x
// velocity, centre at mod(x_i + r_j, width), radius r_i + r_j); ncont
// decreases by 1.
void merge_continents(RaftState& r, int i, int j, double width);

// Sets the suture codes sid (global columns -1:nxtot, -1:nytot, 1:nbtot) of
// every column -1..nx, -1..ny of each local block: 15, 14 or 13 by a random
// draw against suture_fraction where the column is continental
// (bcs.cid > 0), else 0. The draws come from a fresh stream of this process
// (RankRandom), so the codes depend on the process layout.
void get_sutureid(FArray<double, 3>& sid, int nx, int ny, int nb);

// A group of locked rafts: `count` rafts from `first` on, cyclically, every
// one but the last locked to the next.
struct raft_group {
  int first = 1;
  int count = 1;
};

// The groups of the ncont rafts of `r`, starting with the group that holds
// raft ncont and walking once around all rafts. When every raft is locked to
// the next (a closed ring), all rafts form one group starting at raft 1.
std::vector<raft_group> raft_groups(const RaftState& r);

}  // namespace orv
