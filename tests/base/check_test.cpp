#include "base/check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/death_test_output.hpp"

namespace orv {
namespace {

std::string counted_message(int& calls) {
  ++calls;
  return "message";
}

TEST(Check, MessageIsBuiltOnlyOnFailure) {
  int calls = 0;
  ORV_CHECK(1 + 1 == 2, "routine", counted_message(calls));
  ORV_ASSERT(true, "routine", counted_message(calls));
  EXPECT_EQ(calls, 0);
}

TEST(CheckDeathTest, FailureNamesTheRoutineAndEndsTheRun) {
  const int limit = 50;
  EXPECT_ENDS_RUN(ORV_CHECK(limit < 10, "z_of_gnorm", "no convergence after " + std::to_string(limit) + " iterations"),
                  testsupport::literal("ERROR in z_of_gnorm: no convergence after 50 iterations"));
}

#ifdef ORVANE_BOUNDS_CHECK
TEST(CheckDeathTest, AssertIsOnInTheBoundsCheckedBuild) {
  EXPECT_ENDS_RUN(ORV_ASSERT(false, "pack_plane", "plane longer than its buffer"),
                  testsupport::literal("ERROR in pack_plane: plane longer than its buffer"));
}
#else
TEST(Check, AssertIsOffInTheOptimisedBuild) {
  int calls = 0;
  ORV_ASSERT(false, "pack_plane", counted_message(calls));
  EXPECT_EQ(calls, 0);
}
#endif

}  // namespace
}  // namespace orv
