#include "parallel/fatal_every.hpp"

#include <iostream>

#include "base/fatal.hpp"

namespace orv {

void fatal_stop_every(const std::string& text) {
  // fatal_stop writes the text on process 0; the others write it here.
  if (fatal_world_rank() != 0) std::cout << text << '\n';
  fatal_stop(text);
}

std::string without_newline(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace orv
