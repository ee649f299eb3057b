// Helpers of the grid set-up tests: a clean parameter state.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace orv::gridtest
