/*
 * Process 0's verdict travels as an integer flag, and other processes enter the broadcast with 0
 * whatever text they hold.
 */
#include "parallel/fatal_every.hpp"

#include "base/fatal.hpp"
#include "parallel/message.hpp"

namespace orv {

bool root_refuses(const std::string& root_text) {
  int refused = fatal_world_rank() == 0 && !root_text.empty() ? 1 : 0;
  ibroadcast(&refused, 1, comm_global());
  return refused != 0;
}

std::string without_newline(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

}  // namespace orv
