#include "driver/stop_rules.hpp"

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"

namespace orv {

namespace {
constexpr double day = 86400.0;
}  // namespace

std::string timein_fault() {
  const timestep_t& t = timestep;
  for (const auto& [key, v] : {std::pair<const char*, double>{"dt_write", t.dt_write},
                               {"finish_at_time", t.finish_at_time},
                               {"pbstimerequested", t.pbstimerequested}})
    if (std::isnan(v)) return std::string("ERROR: ") + key + " = NaN is not a number";
  if (t.stoptime != "hhmm" && stoptime_minute(t.stoptime) < 0)
    return "ERROR: stoptime = '" + t.stoptime +
           "' is neither a time of day HHMM (four digits, 0000 to 2359) nor 'hhmm' (no clock stop)";
  return "";
}

void check_timein() {
  // Every process holds the same values: all stop alike.
  if (const std::string fault = timein_fault(); !fault.empty()) ORV_FAIL(collective, fault);
}

stop_clocks read_stop_clocks() {
  stop_clocks c;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  const double ms = std::floor(ts.tv_nsec / 1.0e6);
  c.time_of_day = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  c.cpu_seconds = cpu.tv_sec + cpu.tv_nsec * 1.0e-9;
  c.wall = dclock();
  return c;
}

std::string time_of_day_text(double seconds) {
  long ms = std::lround(std::floor(seconds * 1000.0 + 0.5));
  ms %= static_cast<long>(day * 1000);
  if (ms < 0) ms += static_cast<long>(day * 1000);
  const long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, r = ms % 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld%02ld%02ld.%03ld", h, m, s, r);
  return buf;
}

int stoptime_minute(const std::string& stoptime) {
  if (stoptime.size() < 4) return -1;
  for (int i = 0; i < 4; ++i)
    if (stoptime[i] < '0' || stoptime[i] > '9') return -1;
  for (std::size_t i = 4; i < stoptime.size(); ++i)
    if (stoptime[i] != ' ') return -1;
  const int h = (stoptime[0] - '0') * 10 + (stoptime[1] - '0');
  const int m = (stoptime[2] - '0') * 10 + (stoptime[3] - '0');
  if (h > 23 || m > 59) return -1;
  return h * 60 + m;
}

bool clock_stop_due(int stop_minute, double prev, double now, double wall_elapsed) {
  if (stop_minute < 0) return false;
  const double target = stop_minute * 60.0;
  // The clock shows the stop minute.
  if (now >= target && now < target + 60.0) return true;
  // A pass of a day or more has passed every time of day.
  if (wall_elapsed >= day) return true;
  // The stop moment lies after the previous reading and not after this one,
  // counting forward across midnight.
  const double elapsed = std::fmod(now - prev + day, day);
  // A clock that was set back (the end of summer time, or a correction of a
  // second) seems to have run forward by nearly a day, far more than the
  // wall clock: it has passed no stop moment. A clock set forward by an hour
  // has passed the moments it skipped.
  if (elapsed > wall_elapsed + 2 * 3600.0) return false;
  const double ahead = std::fmod(target - prev + day, day);
  return ahead > 0 && ahead <= elapsed;
}

void start_stop_clock(stop_clock_state& s, const stop_clocks& now) {
  s.started = true;
  s.prev_time_of_day = now.time_of_day;
  s.prev_wall = now.wall;
  s.clock_reached = false;
}

bool stop_decision(stop_clock_state& s, const stop_clocks& now, double total_time, std::string& stime) {
  if (!s.started) start_stop_clock(s, now);
  stime = time_of_day_text(now.time_of_day);
  s.timepassedinminute = now.cpu_seconds / 60.0;
  s.clock_reached = clock_stop_due(stoptime_minute(timestep.stoptime), s.prev_time_of_day, now.time_of_day,
                                   now.wall - s.prev_wall);
  s.prev_time_of_day = now.time_of_day;
  s.prev_wall = now.wall;
  if (s.clock_reached) return true;
  if (total_time > timestep.finish_at_time * refstat.seconds_in_year) return true;
  return timestep.pbstimerequested * 60.0 - s.timepassedinminute < 15.0;
}

bool stop_test(stop_clock_state& s, double total_time, std::string& stime, const geominfo& g) {
  const stop_clocks now = read_stop_clocks();
  int decision[2] = {0, 0};
  char text[10] = {};
  const bool root = g.nnodes <= 1 || mynode(g.comm_mesh) == 0;
  if (root) {
    decision[0] = stop_decision(s, now, total_time, stime) ? 1 : 0;
    decision[1] = s.clock_reached ? 1 : 0;
    for (int i = 0; i < 10 && i < static_cast<int>(stime.size()); ++i) text[i] = stime[i];
  } else {
    s.timepassedinminute = now.cpu_seconds / 60.0;
  }
  if (g.nnodes > 1) {
    ibroadcast(decision, 2, g);
    cbroadcast(text, 10, g);
  }
  stime.assign(text, 10);
  s.clock_reached = decision[1] != 0;
  return decision[0] != 0;
}

std::string stop_reason_lines(int istep, double total_time, const stop_clock_state& s) {
  std::string r;
  if (istep > timestep.nsteps) r += "   because required number of steps has been reached\n";
  if (total_time > timestep.finish_at_time * refstat.seconds_in_year)
    r += "   because required model time has been reached\n";
  if (s.clock_reached) r += "   because stopping clock time has been reached\n";
  return r;
}

void start_frame_cadence(int istep0, double total_time, int& istep_lastwrite, double& time_lastwrite) {
  // nwrite is never negative (check_timein), so this stays in range.
  istep_lastwrite = istep0 - timestep.nwrite;
  time_lastwrite = total_time;
}

bool frame_due(int istep, double total_time, bool last_pass, int istep_lastwrite, double time_lastwrite) {
  const double next_due = time_lastwrite + timestep.dt_write * refstat.seconds_in_year;
  // In 64 bits: with a large nwrite the first difference exceeds 32 bits.
  return std::int64_t{istep} - istep_lastwrite >= timestep.nwrite || total_time > next_due || last_pass;
}

bool is_restart_frame(int inum, int inum0) { return init.continue_run && inum == inum0; }

void advance_frame(int istep, double total_time, int& inum, int& istep_lastwrite, double& time_lastwrite) {
  const double next_due = time_lastwrite + timestep.dt_write * refstat.seconds_in_year;
  inum += 1;
  time_lastwrite = std::isnan(next_due) ? total_time : std::fmin(total_time, next_due);
  istep_lastwrite = istep;
}

}  // namespace orv
