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
// "Unless said otherwise": a first argument console::each writes from every
// process (still silent when quiet), for reports about the process's own
// part of the grid. console::reports() tells whether this process writes
// process-0 reports, for a report whose text costs work to compose.
//
// The printer reads `control.me0` and `control.quiet` when it is called,
// so it follows the record as start-up (and a test's fixture) sets it; it
// keeps no copy of either. The items are evaluated on every process, as
// any function argument is: pass values, not calls that do work.
#pragma once

#include <string>
#include <string_view>

#include "base/format.hpp"
#include "state/control.hpp"

namespace orv::console {

// Marks a report that every process writes.
struct Each {};
inline constexpr Each each{};

// This process writes process-0 reports: it is process 0 and the run is not
// quiet.
inline bool reports() { return control.me0 && !control.quiet; }

template <class... A>
void line(const A&... items) {
  if (reports()) fprint_text(free_line(items...));
}
template <class... A>
void line(Each, const A&... items) {
  if (!control.quiet) fprint_text(free_line(items...));
}

template <class... A>
void form(std::string_view fmt, const A&... items) {
  if (reports()) fprint_text(fformat(fmt, items...));
}
template <class... A>
void form(Each, std::string_view fmt, const A&... items) {
  if (!control.quiet) fprint_text(fformat(fmt, items...));
}

inline void text(const std::string& t) {
  if (reports()) fprint_text(t);
}
inline void text(Each, const std::string& t) {
  if (!control.quiet) fprint_text(t);
}

}  // namespace orv::console
