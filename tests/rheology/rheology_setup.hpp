// Start-up of the rheology tests: a 4 x 1 x nz box of either unit system
// with its phase systems and reference state, then the rheology set-up;
// returns what the rheology set-up printed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conditions/check_bcs.hpp"
#include "material/phase_functions.hpp"
#include "material/refstate.hpp"
#include "material/units.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "rheology/setup_viscosity.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "support/scratch_files.hpp"

namespace orv::rheotest {

inline std::string start_up(bool dimensional, int nz, const std::function<void()>& tweak = [] {}) {
  refstat_t& r = refstat;
  for (FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tkapparef, &r.tcondref, &r.cpref})
    a->deallocate();
  for (FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) a->deallocate();
  comppars = comppars_t();
  meltstuff = meltstuff_t();
  tracerstuff = tracerstuff_t();
  gridtest::reset();
  control.dimensional_units = dimensional;
  grid.nxtot = 4;
  grid.nytot = 1;
  grid.nztot = nz;
  grid.aspect_ratio(1) = 1;
  if (!dimensional) bcs.topt_val = 0;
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
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  setup_viscosity();
  return testing::internal::GetCapturedStdout();
}

}  // namespace orv::rheotest
