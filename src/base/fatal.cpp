#include "base/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace orv {
namespace {
FatalHooks g_hooks;
}

void set_fatal_hooks(const FatalHooks& hooks) { g_hooks = hooks; }

int fatal_world_rank() { return g_hooks.world_rank ? g_hooks.world_rank() : 0; }

void abort_run(int code) {
  std::cout.flush();
  std::fflush(stdout);
  if (g_hooks.abort_all) g_hooks.abort_all(code);
  std::_Exit(code);
}

void fatal_stop(const std::string& text, int code) {
  if (fatal_world_rank() == 0) std::cout << text << '\n';
  std::cout.flush();
  std::fflush(stdout);
  if (g_hooks.stop_all) g_hooks.stop_all(code);
  std::exit(code);
}

void fatal_abort(const std::string& text, int code) {
  std::cout << text << '\n';
  abort_run(code);
}

}  // namespace orv
