#include "parallel/fatal_every.hpp"

#include <iostream>

#include "base/fatal.hpp"
#include "parallel/message.hpp"

namespace orv {

void fatal_stop_every(const std::string& text) {
  // fatal_stop writes the text on process 0; the others write it here.
  if (fatal_world_rank() != 0) std::cout << text << '\n';
  fatal_stop(text);
}

void fatal_stop_on_root_verdict(const std::string& root_text) {
  int refused = fatal_world_rank() == 0 && !root_text.empty() ? 1 : 0;
  ibroadcast(&refused, 1, comm_global());
  if (refused != 0) fatal_stop(root_text);
}

std::string without_newline(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace orv
