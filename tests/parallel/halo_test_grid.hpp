// Grids for the halo, statistics and transfer tests: a Cartesian box or the
// Yin-Yang shell built by the start-up grid set-up (geometry check, finest
// decomposition over all processes, global grid), and the record of the same
// grid held whole by every process, as a reference.
#pragma once

#include <gtest/gtest.h>

#include "grid_setup_fixture.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv::testgrid {

struct Shape {
  int nxtot = 8, nytot = 8, nztot = 4;
  bool yinyang = false;
  bool minoverlap = false;
  bool xper = false, yper = false;  // Cartesian: periodic x, y
};

// Builds the grid of shape s into grid (finest record grid.gl), replacing
// the grid of an earlier case. Collective. The set-up's printing is kept
// out of the test output.
inline void build(const Shape& s) {
  gridtest::reset();
  writable(grid).shape = s.yinyang ? "yinyang" : "cartesian";
  writable(grid).nxtot = s.nxtot;
  writable(grid).nytot = s.nytot;
  writable(grid).nztot = s.nztot;
  writable(grid).aspect_ratio(1) = static_cast<double>(s.nxtot) / s.nztot;
  writable(grid).aspect_ratio(2) = static_cast<double>(s.nytot) / s.nztot;
  writable(grid).yy_minoverlap = s.minoverlap;
  writable(bcs).x_bc = s.xper ? "ww" : "nn";
  writable(bcs).y_bc = s.yper ? "ww" : "nn";
  testing::internal::CaptureStdout();
  check_geom();
  grid_generation();
  testing::internal::GetCapturedStdout();
  // What the boundary check derives from the side letters.
  writable(bcs).x_periodic = writable(bcs).x_bc == "ww";
  writable(bcs).y_periodic = writable(bcs).y_bc == "ww";
}

// The current grid held whole by this process: a one-process layout of its
// own (collective over the finest mesh). Release with deallocate_geominfo.
inline void build_whole(geominfo& g) {
  g = geominfo{};
  coarse_geominfo(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, 1, 1, 1, 1, g, grid.gl);
}

}  // namespace orv::testgrid
