/*
 * Checks the timing counters and the table printed from them. Each test starts from counters set
 * to zero; most then feed in known durations and either read the totals directly or capture the
 * printed table and compare its lines with exact text. The settings and counters are global, so
 * the fixture saves control and multig before changing them and puts them back afterwards. A me0
 * or tracers value set by one test therefore does not leak into the next.
 */
#include "parallel/timing_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

class TimingTable : public testing::Test {
 protected:
  void SetUp() override {
    saved_control_ = control;
    saved_multig_ = multig;
    timing_reset();
    writable(control).me0 = true;
    writable(control).tracers = false;
    g_.comm_mesh = comm_global();
    g_.nnodes = 1;
    g_.nnz = 1;
  }
  void TearDown() override {
    writable(control) = saved_control_;
    writable(multig) = saved_multig_;
    timing_reset();
  }
  // Accumulates `total` seconds over `calls` calls in a slot or a level.
  static void put(int slot, double total, int calls) {
    // The first call carries the whole time and the others add zero-length spans, so put(step,
    // 2.0, 4) gives 2.0 s in 4 calls. At least one call is recorded, even for calls = 0.
    timing_add_span(slot, 0.0, total);
    for (int c = 1; c < calls; ++c) timing_add_span(slot, 0.0, 0.0);
  }
  static void put_level(int level, double total, int calls) {
    timing_add_level_span(level, 0.0, total);
    for (int c = 1; c < calls; ++c) timing_add_level_span(level, 0.0, 0.0);
  }
  std::vector<std::string> print() {
    testing::internal::CaptureStdout();
    calc_print_timing(g_);
    std::istringstream in(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Returns a pointer into lines, so the vector must outlive it; null means that no line starts
  // with prefix.
  static const std::string* find(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
      if (l.rfind(prefix, 0) == 0) return &l;
    return nullptr;
  }
  geominfo g_;
  control_t saved_control_;
  multig_t saved_multig_;
};

TEST_F(TimingTable, AddAccumulatesTimeAndCalls) {
  // The start times lie 2 s and 1 s in the past, so the sum is at least 3.0; the upper limit
  // leaves half a second for the test itself.
  timing_add(timing_t::vee, dclock() - 2.0);
  timing_add(timing_t::vee, dclock() - 1.0);
  EXPECT_EQ(timing_totals().nt(timing_t::vee), 2);
  EXPECT_GE(timing_totals().ti(timing_t::vee), 3.0);
  EXPECT_LT(timing_totals().ti(timing_t::vee), 3.5);
  timing_add_level(4, dclock() - 0.5);
  EXPECT_EQ(timing_totals().ntg(4), 1);
  EXPECT_GE(timing_totals().tg(4), 0.5);
}

TEST_F(TimingTable, PrintsRowsInOrderWithFixedFormats) {
  put(timing_t::step, 2.0, 4);
  put(timing_t::vee, 3.0, 2);
  // A 2-D run: x and z momentum relaxed, y never.
  put(timing_t::xmomt, 1.0, 4);
  put(timing_t::zmomt, 1.0, 4);
  const auto lines = print();

  ASSERT_EQ(lines.size(), 5u + 36u);
  EXPECT_NE(lines[0].find("**************** TIMING ANALYSIS ******************"), std::string::npos);
  EXPECT_NE(lines[1].find("#cores ="), std::string::npos);
  EXPECT_NE(lines[1].find('1'), std::string::npos);
  // 3.0 s over 2 vee calls.
  EXPECT_EQ(lines[2], "SUMMARY: time per multigrid cycle =  1.500E+00s");
  EXPECT_EQ(find(lines, "         time per tracer advection="), nullptr);
  EXPECT_NE(lines[4].find("Total    Per step   Per call"), std::string::npos);
  EXPECT_EQ(lines[5], " time step     :  2.000E+00  5.000E-01  5.000E-01");
  EXPECT_EQ(lines[6], "  diff+AH+VD   :  0.000E+00  0.000E+00  0.000E+00");
  // Sum over the directions: 1.0 + 0 + 1.0 = 2.0 s. The last column divides by 4, not by the 4 + 4
  // calls of x and z together, which would give 0.25.
  EXPECT_EQ(lines[5 + 19], "   relax_xyzmom:  2.000E+00  5.000E-01  5.000E-01");
  // A slot without calls prints zeros, not the result of 0/0.
  EXPECT_EQ(lines[5 + 13], "   relax_ymom  :  0.000E+00  0.000E+00  0.000E+00");
  EXPECT_EQ(lines.back(), " interp pplx   :  0.000E+00  0.000E+00  0.000E+00");
  // The tracer rows are present without tracers.
  EXPECT_NE(find(lines, " tracer adv    :"), nullptr);
}

TEST_F(TimingTable, TracerSummaryAndLevelBlock) {
  writable(control).tracers = true;
  put(timing_t::traadv, 0.25, 1);
  put_level(0, 3.0, 3);
  put_level(1, 1.0, 2);
  const auto lines = print();
  ASSERT_EQ(lines.size(), 6u + 36u + 3u);
  EXPECT_EQ(lines[3], "         time per tracer advection=  2.500E-01s");
  EXPECT_NE(lines[lines.size() - 3].find("  --------Solution time on each grid---------"), std::string::npos);
  // Level 0 took 3.0 of the 4.0 s spent on both levels, hence 75 %, and 3.0 s over 3 calls is 1.0.
  EXPECT_EQ(lines[lines.size() - 2], "  0 75.00%  3.000E+00  1.000E+00  1.000E+00");
  EXPECT_EQ(lines[lines.size() - 1], "  1 25.00%  1.000E+00  5.000E-01  5.000E-01");
}

TEST_F(TimingTable, OnlyProcessZeroPrints) {
  writable(control).me0 = false;
  EXPECT_TRUE(print().empty());
}

}  // namespace
}  // namespace orv
