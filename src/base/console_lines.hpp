// The run's console reports: one call per message, written to standard
// output by process 0 unless the run is quiet.
//
//   console::line(items...)        the list-directed line of the items
//                                  (free_line: one blank, then the items)
//   console::form(fmt, items...)   the text of a Fortran format (fformat), for
//                                  lines whose form is fixed; the format
//                                  string stays at the call
//   console::text(text)            text already composed (several lines, or
//                                  a report built by a routine)
//
// "Unless said otherwise", by a first argument:
//   console::each     every process writes (still nothing when quiet), for
//                     reports about the process's own part of the grid;
//   console::always   process 0 writes even when the run is quiet, for
//                     warnings and the lines of start-up that every run
//                     prints;
//   console::each_always  every process writes, quiet or not, for warnings
//                     about the process's own cells and the lines that go
//                     with a failure.
// console::flush(...) flushes standard output on the processes that the
// calls with the same first argument write on, for a line that must be out
// before a long step. console::reports() tells whether this process writes
// process-0 reports, for a report whose text costs work to compose.
//
// Which process is process 0 and whether the run is quiet are the two
// flags of the record `control`. The printer keeps no copy of them: the
// record hands it the two flags once, at program start (follow(), called
// from state/control.hpp), and the printer reads them when it is called, so
// it follows every later write (start-up, the parameter reader, a test's
// fixture). Until then both read false. The items are evaluated on every
// process, as any function argument is: pass values, not calls that do work.
#pragma once

#include <concepts>
#include <iostream>
#include <string>
#include <string_view>

#include "base/format.hpp"

namespace orv::console {

// Marks a report that every process writes.
struct Each {};
inline constexpr Each each{};

// Marks a line that process 0 writes even when the run is quiet.
struct Always {};
inline constexpr Always always{};

// Marks a line that every process writes even when the run is quiet.
struct EachAlways {};
inline constexpr EachAlways each_always{};

template <class T>
concept Who = std::same_as<T, Each> || std::same_as<T, Always> || std::same_as<T, EachAlways>;

namespace detail {
inline constexpr bool unset = false;
inline constinit const bool* me0_flag = &unset;
inline constinit const bool* quiet_flag = &unset;
}  // namespace detail

// The printer reads `me0` (this is process 0) and `quiet` (the run is
// quiet) from here on; both must outlive the program's last line.
inline void follow(const bool& me0, const bool& quiet) {
  detail::me0_flag = &me0;
  detail::quiet_flag = &quiet;
}

// This process writes process-0 reports: it is process 0 and the run is not
// quiet.
inline bool reports() { return *detail::me0_flag && !*detail::quiet_flag; }

// Whether this process writes the lines of a first argument.
inline bool writes(Each) { return !*detail::quiet_flag; }
inline bool writes(Always) { return *detail::me0_flag; }
inline bool writes(EachAlways) { return true; }

template <class... A>
void line(const A&... items) {
  if (reports()) fprint_text(free_line(items...));
}
template <Who W, class... A>
void line(W who, const A&... items) {
  if (writes(who)) fprint_text(free_line(items...));
}

template <class... A>
void form(std::string_view fmt, const A&... items) {
  if (reports()) fprint_text(fformat(fmt, items...));
}
template <Who W, class... A>
void form(W who, std::string_view fmt, const A&... items) {
  if (writes(who)) fprint_text(fformat(fmt, items...));
}

inline void text(const std::string& t) {
  if (reports()) fprint_text(t);
}
template <Who W>
void text(W who, const std::string& t) {
  if (writes(who)) fprint_text(t);
}

inline void flush() {
  if (reports()) std::cout.flush();
}
template <Who W>
void flush(W who) {
  if (writes(who)) std::cout.flush();
}

}  // namespace orv::console
