/*
 * Checks when a run ends and when it writes a frame, by feeding the rules made-up clock readings
 * and model times. The limits come from global settings set through writable(), while what must
 * last from pass to pass sits in a stop_clock_state, or in the lastw and tlast pair for frames. A
 * stop test calls stop_decision once per pass and then asks stop_reason_lines for the text. A
 * frame test calls start_frame_cadence once, then frame_due at each step, and advance_frame only
 * when a frame is due.
 */
#include "driver/stop_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driver_test_grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Goes into finish_at_time and dt_write to keep both rules quiet: it is far above the model times
// used here.
constexpr double unset = 1.3407807929942596e+154;

double hms(int h, int m, double s = 0) { return h * 3600.0 + m * 60.0 + s; }

class StopRules : public ::testing::Test {
 protected:
  // The settings are global, so they are put back before each test. "hhmm" parses to -1, which
  // turns the clock rule off, so a test switches on just the limit it is about.
  void SetUp() override {
    drvtest::reset_records();
    writable(timestep).nsteps = 1;
    writable(timestep).nwrite = 1;
    writable(timestep).stoptime = "hhmm";
    writable(timestep).finish_at_time = unset;
    writable(timestep).dt_write = unset;
    writable(timestep).pbstimerequested = 168.0;
  }
};

TEST_F(StopRules, StoptimeNamesAMinuteOfTheDay) {
  EXPECT_EQ(stoptime_minute("0230"), 150);
  EXPECT_EQ(stoptime_minute("2359"), 23 * 60 + 59);
  EXPECT_EQ(stoptime_minute("0000"), 0);
  // Each entry breaks one condition: not digits, hour above 23, minute above 59, or a length other
  // than four. "12:3" has the right length but holds a colon.
  for (const char* never : {"hhmm", "2400", "1260", "12", "", "12:3", "12345"})
    EXPECT_EQ(stoptime_minute(never), -1) << never;
  EXPECT_EQ(time_of_day_text(hms(2, 30, 5.25)), "023005.250");
  EXPECT_EQ(time_of_day_text(hms(23, 59, 59.999)), "235959.999");
}

TEST_F(StopRules, ClockRuleReachedOrCrossed) {
  // prev and now are seconds of the day, and wall is the seconds that really passed between them.
  // The wall time separates a passage through midnight from a clock that was set back, since now
  // is below prev in both.
  struct Case {
    const char* what;
    int minute;
    double prev, now, wall;
    bool stop;
  };
  const int m0230 = 150, m0005 = 5;
  // With 87000 s of wall time, 03:00 to 03:10 spans a whole day and so passes 02:30, though both
  // readings lie after it. From 02:59 back to 02:01 would be 82920 s if read as a wrap, but only
  // 120 s passed, so noon was not crossed.
  const std::vector<Case> cases = {
      {"default never fires", -1, hms(2, 29), hms(2, 30, 30), 90, false},
      {"clock shows the stop minute", m0230, hms(2, 30, 10), hms(2, 30, 40), 30, true},
      {"last second of the stop minute", m0230, hms(2, 29), hms(2, 30, 59.9), 120, true},
      {"before the stop minute", m0230, hms(2, 20), hms(2, 29, 59), 600, false},
      {"long pass crosses the stop minute", m0230, hms(2, 25), hms(2, 35), 600, true},
      {"pass starting exactly at the stop moment", m0230, hms(2, 30), hms(2, 31, 30), 90, false},
      {"started after the stop time", m0230, hms(2, 45), hms(2, 55), 600, false},
      {"crossed across midnight", m0005, hms(23, 58), hms(0, 7), 540, true},
      {"wrap without crossing", m0230, hms(23, 58), hms(0, 7), 540, false},
      {"pass of a whole day", m0230, hms(3, 0), hms(3, 10), 86400 + 600, true},
      {"clock set back an hour", 12 * 60, hms(2, 59), hms(2, 1), 120, false},
      {"clock set back a second", m0230, hms(10, 0, 30), hms(10, 0, 29.5), 0.5, false},
      {"clock set forward over the stop minute", m0230, hms(1, 59), hms(3, 1), 120, true},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_stop_due(c.minute, c.prev, c.now, c.wall), c.stop) << c.what;
}

TEST_F(StopRules, RunStartedAfterStoptimeRunsUntilItComesRound) {
  writable(timestep).stoptime = "0230";
  stop_clock_state s;
  std::string stime;
  // The reading holds time of day, processor seconds and wall seconds. Starting the clock at 02:45
  // gives the first pass a previous reading to compare with.
  start_stop_clock(s, {hms(2, 45), 0, 0});
  // Passes every 6 hours of wall time: 08:45, 14:45, 20:45, 02:45 next day.
  double wall = 0, tod = hms(2, 45);
  int passes = 0;
  bool stop = false;
  // The cap of 10 passes ends the loop even if the rule never fires. The fourth pass goes from
  // 20:45 to 02:45 and so contains 02:30.
  while (!stop && passes < 10) {
    wall += 6 * 3600;
    tod = std::fmod(tod + 6 * 3600, 86400.0);
    stop = stop_decision(s, {tod, 0, wall}, 0, stime);
    ++passes;
  }
  EXPECT_TRUE(stop);
  EXPECT_EQ(passes, 4);
  EXPECT_TRUE(s.clock_reached);
  EXPECT_EQ(stime, "024500.000");
  // Step 1 with nsteps 1 adds no line, because the step limit must be exceeded, not just met.
  EXPECT_EQ(stop_reason_lines(1, 0, s), "   because stopping clock time has been reached\n");
}

TEST_F(StopRules, ModelTimeAndProcessorTime) {
  stop_clock_state s;
  std::string stime;
  writable(refstat).seconds_in_year = 3.15576e7;
  // finish_at_time is in years and the model time in seconds, so seconds_in_year links them. A
  // relative excess of 1e-15 is a few rounding units of a double, enough to tell "greater" from
  // "equal".
  writable(timestep).finish_at_time = 2.0;
  EXPECT_FALSE(stop_decision(s, {hms(1, 0), 0, 0}, 2.0 * 3.15576e7, stime));  // equal does not stop
  EXPECT_TRUE(stop_decision(s, {hms(1, 0), 0, 1}, 2.0 * 3.15576e7 * (1 + 1e-15), stime));
  EXPECT_FALSE(s.clock_reached);
  // Takes the model-time limit away again, so that the next decisions rest on processor time
  // alone.
  writable(timestep).finish_at_time = unset;
  // 168 hours granted: stop once more than 10065 minutes are used.
  EXPECT_FALSE(stop_decision(s, {hms(1, 0), 10065.0 * 60, 2}, 0, stime));
  // 168 hours are 10080 minutes, so the limit lies 15 minutes below the time granted. The state
  // keeps the minutes used, here 603900 s / 60.
  EXPECT_DOUBLE_EQ(s.timepassedinminute, 10065.0);
  EXPECT_TRUE(stop_decision(s, {hms(1, 0), 10065.5 * 60, 3}, 0, stime));
  EXPECT_EQ(stop_reason_lines(1, 0, s), "");  // processor time: no reason line
}

TEST_F(StopRules, ReasonLinesInOrder) {
  stop_clock_state s;
  s.clock_reached = true;
  writable(timestep).nsteps = 5;
  writable(timestep).finish_at_time = 1.0;
  EXPECT_EQ(stop_reason_lines(6, 2.0, s),
            "   because required number of steps has been reached\n"
            "   because required model time has been reached\n"
            "   because stopping clock time has been reached\n");
  // With the clock flag cleared, step 5 of 5 and time 1.0 of 1.0 give no line, since both limits
  // have to be passed.
  s.clock_reached = false;
  EXPECT_EQ(stop_reason_lines(5, 1.0, s), "");
}

TEST_F(StopRules, SingleProcessStopTestUsesTheClocks) {
  geominfo g;
  g.nnodes = 1;
  stop_clock_state s;
  std::string stime;
  // The real clocks are read here, but no stop time is set and 168 hours are not used up, so the
  // result does not depend on when the test runs.
  EXPECT_FALSE(stop_test(s, 0, stime, g));
  EXPECT_EQ(stime.size(), 10u);
  EXPECT_EQ(stime[6], '.');
  writable(timestep).pbstimerequested = 0;  // no processor time granted
  EXPECT_TRUE(stop_test(s, 0, stime, g));
}

// Drives the cadence over passes with the given model times; returns the
// steps that write a frame and the frame times recorded.
struct Frames {
  std::vector<int> steps;
  std::vector<double> recorded;
  int inum = 0;  // the frame counter after the run
};
// Needs at least one time, since times.front() primes the cadence. A stops list shorter than times
// counts as false for the remaining steps.
Frames run_cadence(const std::vector<double>& times, int istep0 = 0, const std::vector<bool>& stops = {}) {
  Frames f;
  int lastw = 0;
  double tlast = 0;
  start_frame_cadence(istep0, times.front(), lastw, tlast);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const int istep = istep0 + static_cast<int>(i);
    const bool stop = i < stops.size() && stops[i];
    if (frame_due(istep, times[i], stop, lastw, tlast)) {
      advance_frame(istep, times[i], f.inum, lastw, tlast);
      f.steps.push_back(istep);
      // tlast is read after advance_frame, so this is the time the cadence assigned to the frame,
      // which can differ from times[i].
      f.recorded.push_back(tlast);
    }
  }
  return f;
}

TEST_F(StopRules, FramesEveryNwriteSteps) {
  writable(timestep).nwrite = 5;
  // Constant model time leaves only the step count to make a frame due.
  const Frames f = run_cadence(std::vector<double>(12, 0.0));
  EXPECT_EQ(f.steps, (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(f.inum, 3);
  writable(timestep).nwrite = 1;
  EXPECT_EQ(run_cadence(std::vector<double>(4, 0.0)).steps, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(StopRules, FramesOnARegularGridOfModelTime) {
  // dt_write 1e6 years; a first step of 3e6 years, then steps of 0.1e6 years.
  const double yr = 3.15576e7;
  writable(refstat).seconds_in_year = yr;
  // Large enough that the step rule adds no frame within these 16 steps.
  writable(timestep).nwrite = 1000;
  writable(timestep).dt_write = 1e6;
  std::vector<double> t = {0.0};
  double total = 0, dt = 3e6 * yr;
  for (int i = 0; i < 15; ++i) {
    total += dt;  // the injected time step
    t.push_back(total);
    dt = 0.1e6 * yr;
  }
  const Frames f = run_cadence(t);
  ASSERT_GE(f.steps.size(), 5u);
  // The first step jumps past three frame times. Steps 1 to 3, at 3.0, 3.1 and 3.2e6 years, each
  // write one overdue frame, and tlast moves by dt_write each time, to 1, 2 and 3e6, not to the
  // step's own time.
  EXPECT_EQ(std::vector<int>(f.steps.begin(), f.steps.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
  const double rec[] = {0, 1e6, 2e6, 3e6};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(f.recorded[i] / yr, rec[i], 1e-6) << i;
  const double next_due = f.recorded[3] + 1e6 * yr;
  // Step 11 lands on about 4.0e6 years, and rounding in the summed times decides whether it is
  // above the due time or step 12 is first. The expected step is therefore searched for, and the
  // tolerance below allows one extra step.
  int first_above = -1;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (first_above < 0 && t[i] > next_due) first_above = static_cast<int>(i);
  EXPECT_EQ(f.steps[4], first_above);
  EXPECT_NEAR(t[f.steps[4]] / yr, 4.0e6, 0.11e6);
}

TEST_F(StopRules, StopAlwaysWritesAFrame) {
  writable(timestep).nwrite = 100;
  // nwrite is 100, so the frame at step 3 comes from the stop flag alone.
  const Frames f = run_cadence({0, 1, 2, 3}, 0, {false, false, false, true});
  EXPECT_EQ(f.steps, (std::vector<int>{0, 3}));
}

TEST_F(StopRules, ContinuedRunSkipsTheFrameItWasReadFrom) {
  writable(init).continue_run = true;
  writable(timestep).nwrite = 2;
  const int inum0 = 7;
  int inum = inum0;
  int lastw = 0;
  double tlast = 0;
  start_frame_cadence(40, 5.0, lastw, tlast);
  // The first step of a continued run is due like that of a fresh one. The caller recognises it by
  // the counter still being at inum0, and advance_frame must run even so, or later frames would
  // also count as the restart frame.
  ASSERT_TRUE(frame_due(40, 5.0, false, lastw, tlast));
  EXPECT_TRUE(is_restart_frame(inum, inum0));
  advance_frame(40, 5.0, inum, lastw, tlast);
  EXPECT_EQ(inum, 8);
  EXPECT_FALSE(is_restart_frame(inum, inum0));
  EXPECT_FALSE(frame_due(41, 6.0, false, lastw, tlast));
  EXPECT_TRUE(frame_due(42, 7.0, false, lastw, tlast));
  writable(init).continue_run = false;
  // Equal counters mean a restart frame only when continue_run is set; a fresh run's first frame
  // has to be written.
  EXPECT_FALSE(is_restart_frame(0, 0));
}

}  // namespace
}  // namespace orv
