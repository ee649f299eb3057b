// The wall values of a test program: one set, which the tests pass to the
// routines that read wall values, as the main program passes its own. A
// test that fills the maps again (setup_bcs refuses maps already allocated)
// frees them first with clear_walls(), which also clears the rafts.
// walls_from_settings() starts the wall temperatures from the settings, as
// start-up does.
#pragma once

#include "conditions/check_bcs.hpp"
#include "conditions/wall_values.hpp"

namespace testsupport {

inline orv::WallValues& walls() {
  static orv::WallValues w;
  return w;
}

inline orv::WallValues& walls_from_settings() {
  orv::start_wall_temperatures(walls());
  return walls();
}

inline void clear_walls() {
  orv::WallValues& w = walls();
  w.tsurf.deallocate();
  w.tsurfm.deallocate();
  w.km_dta_dr_surf.deallocate();
  w.km_dta_dr_cmb.deallocate();
  w.km_dta_dr_cmb_mean = 0;
  w.rafts = orv::RaftState{};
  w.vplates.deallocate();
  w.vx_bc.deallocate();
  w.sideflux = w.botvz = 0;
}

}  // namespace testsupport
