// Helpers of the grid set-up tests: a clean parameter state, and the grid
// built from it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv::gridtest {

// Releases the grid of an earlier case and assigns every built-in default;
// the runs are non-dimensional unless a case says otherwise.
inline void reset() {
  deallocate_geom();
  grid.gl = geominfo{};
  params::assign_defaults();
  control.dimensional_units = false;
  control.me0 = mynode_global() == 0;
  grid.domain_depth = 1;
}

// check_geom and the grid generation; returns what this process printed
// during the generation.
inline std::string build() {
  testing::internal::CaptureStdout();
  check_geom();
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  grid_generation();
  return testing::internal::GetCapturedStdout();
}

}  // namespace orv::gridtest
