// Run-wide record `contstuff`: the keys of parameter group continents, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct contstuff_t {
  int ncont = 0;
  FArray<double, 1> cont_radius{Range{1, 16}};
  FArray<double, 2> cont_startpos{Range{1, 2}, Range{1, 16}};
  bool cont_offsetplot = false;
  bool rafts_move = false;
  std::string cont_collideaction;
  double cont_biot = 0.0;
  double cont_thickness = 0.0;
  std::string imode_cont;
  bool tapered_edges = false;
  double taper_angle = 0.0;
  bool cont_crust = false;
  bool proterozoic_belts = false;
  bool phanerozoic_belts = false;
  bool proterozoic_sutures = false;
  bool phanerozoic_sutures = false;
  std::string distribution_mode;
  int nsuture = 0;
  std::string polygon_name;
  bool patchy_conts = false;
  double cont_surf_frac = 0.0;
  double w_belt_prot = 0.0;
  double w_belt_phan = 0.0;
  double w_suture_prot = 0.0;
  double w_suture_phan = 0.0;
  bool random_sutures = false;
  FArray<double, 1> suture_fraction{Range{1, 2}};
  bool threed_sutures = false;
  bool fourier_coeff = false;
  int n_harmonics = 0;
  FArray<double, 2> z_temp{Range{1, 2}, Range{1, 1}};
  FArray<double, 2> z_comp{Range{1, 2}, Range{1, 1}};
  // derived
  FArray<double, 2> cont_xy{Range{1, 2}, Range{1, 16}};  // centre of each continent on tracers
  FArray<double, 3> sid;  // suture code 0, 13, 14 or 15 (-1:nxtot, -1:nytot, 1:nbtot), allocated by the main program
  // The rafts of cont_rafts move, lock and merge while the run goes on:
  // their state is the run's (RaftState, conditions/raft_state.hpp).
};

ORV_SETTINGS_RECORD(contstuff_t, contstuff);

}  // namespace orv
