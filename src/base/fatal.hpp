// The one path by which a run ends on an error.
//
// Two forms, chosen by who meets the condition:
//  - fatal_stop: every process meets the condition alike and calls it; process
//    0 prints the text, every process ends the run in order with status 1.
//  - fatal_abort: a condition that only some processes may meet; this process
//    prints the text and takes every process down (status 1, or 134 for gabort),
//    so that nobody waits forever in a collective.
// The message layer installs the hooks that know about processes; without
// them the run is a single process that simply exits.
#pragma once

#include <string>

namespace orv {

struct FatalHooks {
  int (*world_rank)() = nullptr;
  // Flush, then end every process with `code` (MPI abort or plain exit).
  [[noreturn]] void (*abort_all)(int code) = nullptr;
  // Collective orderly stop: barrier, shut down message passing, exit(code).
  [[noreturn]] void (*stop_all)(int code) = nullptr;
};

void set_fatal_hooks(const FatalHooks& hooks);

// World rank as far as the fatal path knows it (0 without a message layer).
int fatal_world_rank();

// Condition met by every process alike: process 0 prints `text` as one line
// on standard output; every process then ends with status `code`.
[[noreturn]] void fatal_stop(const std::string& text, int code = 1);

// Condition met by this process only: it prints `text` as one line on
// standard output and aborts the whole run with `code`.
[[noreturn]] void fatal_abort(const std::string& text, int code = 1);

// Abort the whole run without printing (the caller has printed already).
[[noreturn]] void abort_run(int code = 1);

}  // namespace orv
