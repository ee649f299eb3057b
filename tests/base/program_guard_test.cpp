// The last catch of the main programs: every exception that leaves a
// program's body ends the run with one line naming it and status 1.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/program_guard.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

TEST(ProgramGuardDeathTest, EveryExceptionEndsTheRunWithALineNamingIt) {
  struct Case {
    std::function<void()> body;
    const char* line;
  };
  const Case cases[] = {
      {[] { throw std::runtime_error("no such table"); }, "^ERROR: uncaught exception std::runtime_error: no such table\n"},
      {[] { (void)std::vector<int>().at(3); }, "^ERROR: uncaught exception std::out_of_range: "},
      {[] { throw 42; }, "^ERROR: uncaught exception of an unknown type\n"},
      {[] { throw std::bad_alloc(); }, "^ERROR: cannot allocate memory for "},
  };
  for (const Case& c : cases) EXPECT_ENDS_RUN(run_guarded(c.body), c.line);
}

TEST(ProgramGuard, ABodyThatReturnsEndsNothing) {
  bool ran = false;
  run_guarded([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orv
