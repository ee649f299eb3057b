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
#include "support/refstate_setup.hpp"

namespace orv::rheotest {

inline std::string start_up(bool dimensional, int nz, const std::function<void()>& tweak = [] {}) {
  refstatetest::build(dimensional, nz, tweak);
  testing::internal::CaptureStdout();
  setup_viscosity();
  return testing::internal::GetCapturedStdout();
}

}  // namespace orv::rheotest
