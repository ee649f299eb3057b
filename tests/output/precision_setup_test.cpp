#include "output/precision_setup.hpp"

#include <gtest/gtest.h>

#include "state/control.hpp"
#include "state/precision.hpp"

namespace orv {
namespace {

TEST(PrecisionSetup, FixesWordLengthsAndPrintsBannerOnProcessZero) {
  const control_t saved = control;
  precision.write_32bit_precision = false;  // as read from a parameter file
  precision.rlen = precision.ilen = precision.outputrlen = precision.outputilen = 0;
  control.me0 = true;
  testing::internal::CaptureStdout();
  setup_precision();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(precision.rlen, 8);
  EXPECT_EQ(precision.ilen, 4);
  EXPECT_EQ(precision.outputrlen, 4);
  EXPECT_EQ(precision.outputilen, 4);
  EXPECT_TRUE(precision.write_32bit_precision);
  EXPECT_EQ(out, " *********** Precision **********\n 64-bit floating point\n 32-bit integers\n");

  control.me0 = false;
  testing::internal::CaptureStdout();
  setup_precision();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  control = saved;
}

}  // namespace
}  // namespace orv
