// Start-up of the reference state for tests: a 4 x 1 x nz box of either
// unit system with its phase systems and reference state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conditions/check_bcs.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "material/refstate.hpp"
#include "material/units.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::refstatetest {

// Releases the profiles of an earlier case.
inline void drop_profiles() {
  refstat_t& r = writable(refstat);
  for (FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tkapparef, &r.tcondref, &r.cpref})
    a->deallocate();
  for (FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) a->deallocate();
}

// A 4 x 1 x nz box of the given unit system; `tweak` sets keys before the
// start-up checks. The test's wall values start their temperatures from
// the settings after the reference state, as at start-up.
// Returns what the phase set-up and the builder printed.
inline std::string build(bool dimensional, int nz, const std::function<void()>& tweak = [] {}) {
  drop_profiles();
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
  writable(tracerstuff) = tracerstuff_t();
  gridtest::reset();
  writable(control).dimensional_units = dimensional;
  writable(grid).nxtot = 4;
  writable(grid).nytot = 1;
  writable(grid).nztot = nz;
  writable(grid).aspect_ratio(1) = 1;
  if (!dimensional) writable(bcs).topt_val = 0;
  tweak();
  testing::internal::CaptureStdout();
  check_refstate();
  check_phase_changes();
  check_bcs();
  testing::internal::GetCapturedStdout();
  gridtest::build();
  const ::testsupport::ScratchDir dir;
  testing::internal::CaptureStdout();
  setup_phase();
  setup_refstate(dir.file("run_refstat.dat"));
  ::testsupport::walls_from_settings();
  return testing::internal::GetCapturedStdout();
}

}  // namespace orv::refstatetest
