/*
 * Compares the abort message that gabort_text builds, with and without a process rank, with its
 * exact text.
 */
#include "parallel/abort_text.hpp"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A five-digit rank does not fit the four columns and is shown as four asterisks, as in a Fortran
// I4 field.
TEST(AbortText, RankRightAlignedInFourColumns) {
  const struct {
    int rank;
    const char* want;
  } cases[] = {
      {0, "ERROR in relax_all, process    0: \n   residual is NaN\n"},
      {7, "ERROR in relax_all, process    7: \n   residual is NaN\n"},
      {9999, "ERROR in relax_all, process 9999: \n   residual is NaN\n"},
      {10000, "ERROR in relax_all, process ****: \n   residual is NaN\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(gabort_text("relax_all", "residual is NaN", c.rank), c.want);
}

TEST(AbortText, SingleProcessFormHasNoProcessNumber) {
  EXPECT_EQ(gabort_text("relax_all", "residual is NaN"), "ERROR in relax_all: \n   residual is NaN\n");
}

}  // namespace
}  // namespace orv
