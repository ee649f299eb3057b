// Helpers of the grid set-up tests: a clean parameter state, and a death
// check that sees what a fatal path writes on standard output.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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

// The statement must end the run with status 1 and write text matching
// `regex` (standard output is sent to the checked error stream).
#define EXPECT_FATAL(statement, regex) \
  EXPECT_EXIT(                         \
      {                                \
        dup2(2, 1);                    \
        statement;                     \
      },                               \
      ::testing::ExitedWithCode(1), regex)
