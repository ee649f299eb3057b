// Stop rules of the time loop and the frame cadence.
//
// A run stops after the pass in which the local time of day reaches
// `stoptime`, the model time exceeds `finish_at_time`, or less than 15
// minutes of the processor time `pbstimerequested` remain (the loop also
// ends after step `nsteps`). The decision is taken on process 0 and
// broadcast, so every process leaves the loop in the same pass.
//
// The clock rule fires in the first pass whose time of day lies in the
// minute `stoptime` names, or that has passed that moment since the
// previous pass (so a pass longer than a minute cannot skip it, also across
// midnight; a clock set back passes no moment). A run started after that
// time of day runs on until it next comes round.
//
// Frames are due every `nwrite` steps, every `dt_write` years of model time,
// and in the last pass of the run, whether a stop rule or the step count
// `nsteps` ends it.
#pragma once

#include <string>

#include "state/geominfo.hpp"

namespace orv {

// Clock readings used by the stop test.
struct stop_clocks {
  double time_of_day = 0;  // local time of day in seconds since midnight, to the millisecond
  double cpu_seconds = 0;  // processor time used by this process
  double wall = 0;         // wall clock in seconds (any origin)
};

// The checks of the timein keys that the stop rules and the frame cadence
// use, run with the other option checks before any output: NaN in
// dt_write, finish_at_time or pbstimerequested, and a stoptime that is
// neither "hhmm" nor a time of day HHMM (the ranges of nwrite, alpha_adv,
// alpha_diff, dt_write and pbstimerequested are declared with their keys
// and checked before). timein_fault returns the message naming the key
// and its value (empty when all hold); check_timein ends the run with it.
std::string timein_fault();
void check_timein();

// Reads the clocks of this process.
stop_clocks read_stop_clocks();

// The time of day as ten characters HHMMSS.sss.
std::string time_of_day_text(double seconds);

// Minute of the day named by a `stoptime` of four digits HHMM, or -1 when
// it names none (such as the default "hhmm"), so the clock rule never fires.
int stoptime_minute(const std::string& stoptime);

// Whether the clock rule fires in a pass that reads `now` (seconds since
// midnight) when the previous reading was `prev`, `wall_elapsed` wall-clock
// seconds earlier.
bool clock_stop_due(int stop_minute, double prev, double now, double wall_elapsed);

// State of the clock rule carried from pass to pass.
struct stop_clock_state {
  bool started = false;
  double prev_time_of_day = 0;
  double prev_wall = 0;
  bool clock_reached = false;  // the clock rule fired in the last stop test
  double timepassedinminute = 0;  // processor time of this process in minutes, refreshed every pass
};

// Takes the reference reading of the clock rule: the run's start, before
// the time loop. Without it the first stop test starts the reference.
void start_stop_clock(stop_clock_state& s, const stop_clocks& now);

// The decision from given readings (process 0's part of the stop test):
// sets `stime`, the processor time `s.timepassedinminute` of this process
// and the clock flag, and returns time_to_stop.
bool stop_decision(stop_clock_state& s, const stop_clocks& now, double total_time, std::string& stime);

// The stop test of a pass, on every process: process 0 reads its clocks and
// decides; the decision, `stime` and the clock flag are broadcast over the
// mesh of `g`. Every process refreshes its own `s.timepassedinminute`.
// Collective.
bool stop_test(stop_clock_state& s, double total_time, std::string& stime, const geominfo& g);

// The reason lines printed after "FINISHED", in order: steps, model time,
// clock (the clock rule as the last stop test found it). A stop by
// processor time has no line.
std::string stop_reason_lines(int istep, double total_time, const stop_clock_state& s);

// Start of the frame cadence: the first pass finds a frame due.
void start_frame_cadence(int istep0, double total_time, int& istep_lastwrite, double& time_lastwrite);

// Whether a frame is due in the pass of step `istep`; `last_pass` says that
// the run ends after this pass.
bool frame_due(int istep, double total_time, bool last_pass, int istep_lastwrite, double time_lastwrite);

// Whether the frame `inum` about to be output is the frame a continued run
// was read from (not written again).
bool is_restart_frame(int inum, int inum0);

// The one place where a frame (written, or skipped as the restart frame)
// is counted: the frame counter `inum` advances by one and the cadence
// moves on to this step and, for the model-time rule, to the smaller of the
// model time and the time the frame was due.
void advance_frame(int istep, double total_time, int& inum, int& istep_lastwrite, double& time_lastwrite);

}  // namespace orv
