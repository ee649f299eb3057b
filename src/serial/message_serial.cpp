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
  fatal_abort("csend should not be called in 1-cpu mode");
}
int crecv(int, void*, int, const geominfo&) { fatal_abort("crecv should not be called in 1-cpu mode"); }
int csendrecv(int, const void*, int, int, int, void*, int, const geominfo&) {
  fatal_abort("csendrecv should not be called in 1-cpu mode");
}
int csendrecv_with(int, const void*, int, int, int, void*, int, const geominfo&) {
  fatal_abort("csendrecv_with should not be called in 1-cpu mode");
}
int irecv(int, void*, int, const geominfo&) { fatal_abort("irecv should not be called in 1-cpu mode"); }
int msgwait(int) { fatal_abort("msgwait should not be called in 1-cpu mode"); }

void gsync() {}
void gflush() { flush_stdout(); }
void gstop() {
  flush_stdout();
  std::exit(0);
}
void gsyncs_start() {}
void gsyncs_end() {}

// Processor time used by this process, in seconds.
double dclock() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void gabort(const std::string& callersub, const std::string& errmsg) {
  std::cout << gabort_text(callersub, errmsg);
  flush_stdout();
  std::exit(134);
}

void coarse_communicators(const geominfo&, geominfo&) {}
void comm_free(int) {}

}  // namespace orv
