/*
 * Runs setup_precision with me0 true and then false, and checks the word lengths it leaves in the
 * global precision settings and the banner it prints.
 */
#include "output/precision_setup.hpp"

#include <gtest/gtest.h>

#include "state/control.hpp"
#include "state/precision.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

TEST(PrecisionSetup, FixesWordLengthsAndPrintsBannerOnProcessZero) {
  const control_t saved = control;
  writable(precision).write_32bit_precision = false;  // as read from a parameter file
  // Starting from zero shows that the lengths checked below were set by the call.
  writable(precision).rlen = writable(precision).ilen = writable(precision).outputrlen = writable(precision).outputilen = 0;
  writable(control).me0 = true;
  testing::internal::CaptureStdout();
  setup_precision();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(precision.rlen, 8);
  EXPECT_EQ(precision.ilen, 4);
  EXPECT_EQ(precision.outputrlen, 4);
  EXPECT_EQ(precision.outputilen, 4);
  EXPECT_TRUE(precision.write_32bit_precision);
  EXPECT_EQ(out, " *********** Precision **********\n 64-bit floating point\n 32-bit integers\n");

  writable(control).me0 = false;
  testing::internal::CaptureStdout();
  setup_precision();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The control settings are global, so the saved copy is put back for later tests.
  writable(control) = saved;
}

}  // namespace
}  // namespace orv
