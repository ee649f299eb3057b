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
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv::gridtest {

// Releases the grid of an earlier case and assigns every built-in default;
// the runs are non-dimensional unless a case says otherwise.
inline void reset() {
  deallocate_geom();
  writable(grid).gl = geominfo{};
  params::assign_defaults();
  writable(control).dimensional_units = false;
  writable(control).me0 = mynode_global() == 0;
  writable(grid).domain_depth = 1;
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

// Resets the parameters, sets the grid's shape, total cells, aspect ratios
// and side letters, builds the grid (its printing kept out of the output)
// and derives the periodic flags as the boundary check does. Collective.
inline void build_shape(const std::string& shape, int nx, int ny, int nz, double ar1, double ar2,
                        const std::string& x_bc, const std::string& y_bc) {
  reset();
  writable(grid).shape = shape;
  writable(grid).nxtot = nx;
  writable(grid).nytot = ny;
  writable(grid).nztot = nz;
  writable(grid).aspect_ratio(1) = ar1;
  writable(grid).aspect_ratio(2) = ar2;
  writable(bcs).x_bc = x_bc;
  writable(bcs).y_bc = y_bc;
  build();
  writable(bcs).x_periodic = writable(bcs).x_bc == "ww";
  writable(bcs).y_periodic = writable(bcs).y_bc == "ww";
}

}  // namespace orv::gridtest
