// Single-process message layer: the interface of the message layer for a
// run of one process. Identity is rank 0 of 1, reductions and broadcasts
// leave the local values (they are the global result), barriers do nothing,
// and point-to-point messages end the run: one process never sends any.
// gihigh8 exists only in the MPI layer.
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <iostream>
#include <string>

#include "base/fatal.hpp"
#include "parallel/abort_text.hpp"
#include "parallel/message.hpp"

namespace orv {
namespace {

void flush_stdout() {
  std::cout.flush();
  std::fflush(stdout);
}

int hook_world_rank() { return 0; }

[[noreturn]] void hook_abort_all(int code) {
  flush_stdout();
  std::_Exit(code);
}

[[noreturn]] void hook_stop_all(int code) {
  flush_stdout();
  std::exit(code);
}

}  // namespace

bool message_layer_is_mpi() { return false; }

void mpiinitialize() {
  FatalHooks hooks;
  hooks.world_rank = hook_world_rank;
  hooks.abort_all = hook_abort_all;
  hooks.stop_all = hook_stop_all;
  set_fatal_hooks(hooks);
}
void mpifinalize() { flush_stdout(); }

int comm_global() { return 1; }
int numnodes_global() { return 1; }
int mynode_global() { return 0; }
int numnodes(int) { return 1; }
int mynode(int) { return 0; }

void ibroadcast(int*, int, const geominfo&) {}
void cbroadcast(char*, int, const geominfo&) {}
void rbroadcast_duplicate(double*, int, const geominfo&) {}
void ibroadcast(int*, int, int) {}
void cbroadcast(char*, int, int) {}
void rbroadcast(double*, int, int) {}

void grhigh(double*, int, const geominfo&) {}
void grlow(double*, int, const geominfo&) {}
void grsum(double*, int, const geominfo&) {}
void grsum_high(double*, int, double*, int, const geominfo&) {}
void gihigh(int*, int, const geominfo&) {}
void gilow(int*, int, const geominfo&) {}
void gisum(int*, int, const geominfo&) {}
void gi8sum(std::int64_t*, int, const geominfo&) {}
void glor(bool*, int, const geominfo&) {}
void gbor(std::uint8_t*, int, const geominfo&) {}
void grzsum(double*, int, const geominfo&) {}
void grzmin(double*, int, const geominfo&) {}
void grzmax(double*, int, const geominfo&) {}
void gizsum(int*, int, const geominfo&) {}
void gzlor(bool*, int, const geominfo&) {}
void gzland(bool*, int, const geominfo&) {}
void grhsum(double*, int, const geominfo&) {}
void drsum(double*, int, const geominfo&) {}
void grhigh(double*, int, int) {}
void grlow(double*, int, int) {}
void grsum(double*, int, int) {}
void gihigh(int*, int, int) {}
void gilow(int*, int, int) {}
void gisum(int*, int, int) {}
void glor(bool*, int, int) {}

void csend(int, const void*, int, int, const geominfo&) {
  ORV_FAIL(local, "csend should not be called in 1-cpu mode");
}
int crecv(int, void*, int, const geominfo&) { ORV_FAIL(local, "crecv should not be called in 1-cpu mode"); }
int csendrecv(int, const void*, int, int, int, void*, int, const geominfo&) {
  ORV_FAIL(local, "csendrecv should not be called in 1-cpu mode");
}
int csendrecv_with(int, const void*, int, int, int, void*, int, const geominfo&) {
  ORV_FAIL(local, "csendrecv_with should not be called in 1-cpu mode");
}
int irecv(int, void*, int, const geominfo&) { ORV_FAIL(local, "irecv should not be called in 1-cpu mode"); }
int msgwait(int) { ORV_FAIL(local, "msgwait should not be called in 1-cpu mode"); }

void gsync() {}
void gflush() { flush_stdout(); }
void gstop() {
  flush_stdout();
  std::exit(0);
}
void gsyncs_start() {}
void gsyncs_end() {}

// Processor time used by this process, in seconds.
namespace {

double clock_seconds(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace

// Processor time of the process. The kernel's processor-time clock is a
// system call (several microseconds on a virtual machine), and the timed
// routines read the clock thousands of times per step, most often around
// work of a few microseconds on the coarse multigrid levels; asked every
// time it took a third of a serial run. So it is asked at most once per
// millisecond of wall time (read from the monotonic clock, which needs no
// system call); in between, the reading advances with the wall time, as
// processor time does while the process runs. Readings never go backwards:
// after a span in which the process waited, the clock stands still until
// its processor time has caught up. A reading is thus off by at most the
// waiting within one millisecond.
double dclock() {
  constexpr double resync = 1e-3;
  static double cpu_at_sync = 0, wall_at_sync = 0, last = 0;
  static bool synced = false;
  const double wall = clock_seconds(CLOCK_MONOTONIC);
  double t;
  if (!synced || wall - wall_at_sync >= resync || wall < wall_at_sync) {
    cpu_at_sync = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    wall_at_sync = wall;
    synced = true;
    t = cpu_at_sync;
  } else {
    t = cpu_at_sync + (wall - wall_at_sync);
  }
  if (t > last) last = t;
  return last;
}

void layer_gabort(const std::string& callersub, const std::string& errmsg) {
  // The local failure's path, as under MPI: no exit handlers run.
  std::cout << gabort_text(callersub, errmsg);
  hook_abort_all(134);
}

void coarse_communicators(const geominfo&, geominfo&) {}
void comm_free(int) {}

}  // namespace orv
