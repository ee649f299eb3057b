// Grid of the level-hierarchy tests: a fresh non-dimensional grid of a given
// shape and size, built by the start-up grid routines.
#pragma once

#include <gtest/gtest.h>

#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv::leveltest {

// Replaces the grid of an earlier case; the set-up's printing is kept out of
// the test output. Collective.
inline void build_grid(const char* shape, int nx, int ny, int nz) {
  deallocate_geom();
  writable(grid).gl = geominfo{};
  params::assign_defaults();
  writable(control).dimensional_units = false;
  writable(control).me0 = mynode_global() == 0;
  writable(grid).shape = shape;
  writable(grid).nxtot = nx;
  writable(grid).nytot = ny;
  writable(grid).nztot = nz;
  testing::internal::CaptureStdout();
  check_geom();
  grid_generation();
  testing::internal::GetCapturedStdout();
}

}  // namespace orv::leveltest
