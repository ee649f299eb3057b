// Printing and stopping as the reference-state routines need it: ordinary
// lines come from process 0; a condition that every process meets alike
// ends the run in order; a condition that only this process may meet (one
// point, one cell) prints here and takes every process down.
#pragma once

#include <iostream>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "state/control.hpp"

namespace orv {

// Process 0 writes one free-format line of the items.
template <class... A>
void say0(const A&... items) {
  if (control.me0) print_free(items...);
}

// Process 0 writes the items with a Fortran format.
template <class... A>
void say0_fmt(std::string_view fmt, const A&... items) {
  if (control.me0) fprint(fmt, items...);
}

// The free-format line of the items without its newline.
template <class... A>
std::string free_text(const A&... items) {
  std::string line = free_line(items...);
  line.pop_back();
  return line;
}

// Every process meets the condition alike: process 0 prints the free-format
// line of the items and the run ends.
template <class... A>
[[noreturn]] void stop_all(const A&... items) {
  fatal_stop(free_text(items...));
}

// Only this process may meet the condition: it prints the free-format line
// of the items and every process is taken down.
template <class... A>
[[noreturn]] void abort_here(const A&... items) {
  fatal_abort(free_text(items...));
}

// Every process meets the condition alike and every process prints the
// line; the run then ends in order.
[[noreturn]] inline void stop_all_print_each(const std::string& line) {
  if (!control.me0) std::cout << line << '\n' << std::flush;
  fatal_stop(line);
}

}  // namespace orv
