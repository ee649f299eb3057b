// Printing as the reference-state routines need it: ordinary lines come
// from process 0; free_text gives the line that a failure of the family in
// base/fatal.hpp prints.
#pragma once

#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "state/control.hpp"

namespace orv {

// Process 0 writes one free-format line of the items.
template <class... A>
void say0(const A&... items) {
  console::line(console::always, items...);
}

// Process 0 writes the items with a Fortran format.
template <class... A>
void say0_fmt(std::string_view fmt, const A&... items) {
  console::form(console::always, fmt, items...);
}

// The free-format line of the items without its newline.
template <class... A>
std::string free_text(const A&... items) {
  std::string line = free_line(items...);
  line.pop_back();
  return line;
}

}  // namespace orv
