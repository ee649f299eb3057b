/*
 * Records where a run failed, prints its message and ends the process. Each failing form stores
 * its site, then leaves through abort_all for a local failure or stop_all for a collective one.
 * Installed hooks take over the ending; without them the process exits by itself as rank 0.
 */
#include "base/fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace orv {
namespace {
FatalHooks g_hooks;
FailSite g_last;

void flush_out() {
  std::cout.flush();
  std::fflush(stdout);
}

[[noreturn]] void abort_all(int code) {
  flush_out();
  if (g_hooks.abort_all) g_hooks.abort_all(code);
  // std::_Exit runs no destructors or exit handlers, so the flush above is what brings the message
  // out.
  std::_Exit(code);
}

[[noreturn]] void stop_all(int code) {
  flush_out();
  if (g_hooks.stop_all) g_hooks.stop_all(code);
  std::exit(code);
}
}  // namespace

void set_fatal_hooks(const FatalHooks& hooks) { g_hooks = hooks; }
const FatalHooks& fatal_hooks() { return g_hooks; }

int fatal_world_rank() { return g_hooks.world_rank ? g_hooks.world_rank() : 0; }

const FailSite& last_failure() { return g_last; }

namespace fatal_detail {

void record(const FailSite& site) {
  // Stored before the hook runs, so last_failure already answers inside on_failure.
  g_last = site;
  if (g_hooks.on_failure) g_hooks.on_failure(site);
}

void fail(const FailSite& site, const std::string& text) {
  record(site);
  if (site.reach == Reach::local) {
    std::cout << text << '\n';
    abort_all(1);
  }
  if (fatal_world_rank() == 0) std::cout << text << '\n';
  stop_all(1);
}

void fail_each(const FailSite& site, const std::string& text) {
  // fail writes the text on process 0; the others write it here.
  if (fatal_world_rank() != 0) std::cout << text << '\n';
  fail(site, text);
}

void fail_fault(const FailSite& site, const Fault& fault) {
  // fail_each does not return, so the line below serves the other kinds.
  if (fault.kind == Fault::Kind::unknown_keyword) fail_each(site, fault.text);
  fail(site, fault.text);
}

void fail_printed(const FailSite& site) {
  record(site);
  if (site.reach == Reach::local) abort_all(1);
  stop_all(1);
}

void fail_in(const FailSite& site, std::string_view routine, const std::string& message) {
  fail(site, "ERROR in " + std::string(routine) + ": " + message);
}

}  // namespace fatal_detail
}  // namespace orv
