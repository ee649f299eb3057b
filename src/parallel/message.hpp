// The message layer: the only interface through which the system talks to
// other processes. Two implementations exist with identical behaviour for
// one process: over MPI (src/parallel/message_mpi.cpp, the only file that
// includes an MPI header) and the single-process layer (src/serial/).
//
// Communicators are integer handles. Reductions and broadcasts take either a
// grid record, and then work on the one of its four communicators that each
// declaration names, or a communicator handle (comm_global() for every
// process of the run). Point-to-point messages carry raw bytes on comm_mesh
// and match on the tag alone.
#pragma once

#include "base/fatal.hpp"

#include <cstdint>
#include <string>

#include "state/geominfo.hpp"

namespace orv {

// Identity, start and stop
void mpiinitialize();
void mpifinalize();
int comm_global();
int numnodes_global();
int mynode_global();
int numnodes(int comm);
int mynode(int comm);
// True in the build that runs over MPI, false in the single-process build.
bool message_layer_is_mpi();

// Broadcasts from rank 0 of the communicator
void ibroadcast(int* i, int n, const geominfo& g);            // comm_mesh of g
void cbroadcast(char* b, int n, const geominfo& g);           // comm_mesh of g
void rbroadcast_duplicate(double* r, int n, const geominfo& g);  // comm_duplicate of g
void ibroadcast(int* i, int n, int comm);                     // communicator comm
void cbroadcast(char* b, int n, int comm);                    // communicator comm
void rbroadcast(double* r, int n, int comm);                  // communicator comm

// Element-wise global reductions, in place
void grhigh(double* a, int n, const geominfo& g);  // comm_mesh of g
void grlow(double* a, int n, const geominfo& g);   // comm_mesh of g
void grsum(double* a, int n, const geominfo& g);   // comm_mesh of g
// Sums of s[0..ns) and maxima of h[0..nh) (NaN-sticky) over comm_mesh of g
// in one reduction; ns + nh at most 16.
void grsum_high(double* s, int ns, double* h, int nh, const geominfo& g);
// Another name for grsum (sums are always 64-bit).
inline void gr8sum(double* a, int n, const geominfo& g) { grsum(a, n, g); }
void gihigh(int* i, int n, const geominfo& g);              // comm_mesh of g
void gilow(int* i, int n, const geominfo& g);               // comm_mesh of g
void gisum(int* i, int n, const geominfo& g);               // comm_mesh of g
void gi8sum(std::int64_t* i, int n, const geominfo& g);     // comm_mesh of g
void glor(bool* l, int n, const geominfo& g);               // comm_mesh of g
void gbor(std::uint8_t* b, int n, const geominfo& g);       // comm_mesh of g
void grzsum(double* a, int n, const geominfo& g);           // comm_vertical of g
void grzmin(double* a, int n, const geominfo& g);           // comm_vertical of g
void grzmax(double* a, int n, const geominfo& g);           // comm_vertical of g
void gizsum(int* i, int n, const geominfo& g);              // comm_vertical of g
void gzlor(bool* l, int n, const geominfo& g);              // comm_vertical of g
void gzland(bool* l, int n, const geominfo& g);             // comm_vertical of g
void grhsum(double* a, int n, const geominfo& g);           // comm_horizontal of g
void drsum(double* a, int n, const geominfo& g);            // comm_duplicate of g
// The same reductions on a communicator handle.
void grhigh(double* a, int n, int comm);  // communicator comm
void grlow(double* a, int n, int comm);   // communicator comm
void grsum(double* a, int n, int comm);   // communicator comm
void gihigh(int* i, int n, int comm);     // communicator comm
void gilow(int* i, int n, int comm);      // communicator comm
void gisum(int* i, int n, int comm);      // communicator comm
void glor(bool* l, int n, int comm);      // communicator comm
// Maximum of n 64-bit integers into iwork of process `root` only (MPI build
// only), on comm_mesh of g.
void gihigh8(std::int64_t* i, std::int64_t* iwork, int n, int root, const geominfo& g);

// Point-to-point messages on comm_mesh of g. Receives return the number of
// bytes that arrived, so callers can check it against what they expect.
void csend(int it, const void* buf, int nb, int node, const geominfo& g);
int crecv(int it, void* buf, int nb, const geominfo& g);
int csendrecv(int its, const void* bufs, int lens, int nodes, int itr, void* bufr, int lenr, const geominfo& g);
// The same exchange with the receive taken only from rank `node` (so that a
// fixed tag serves every partner).
int csendrecv_with(int its, const void* bufs, int lens, int node, int itr, void* bufr, int lenr, const geominfo& g);
int irecv(int it, void* buf, int len, const geominfo& g);
int msgwait(int id);

// Synchronisation, output order, clock and abort (world communicator)
void gsync();
void gflush();
[[noreturn]] void gstop();
void gsyncs_start();
void gsyncs_end();
double dclock();
// The message layer's abort, raised through ORV_GABORT (below), which
// records the site first: this process prints the two-line form of
// abort_text.hpp (with its process number under MPI) and ends every
// process with status 134.
[[noreturn]] void layer_gabort(const std::string& callersub, const std::string& errmsg);

// Communicators of the multigrid levels
void coarse_communicators(const geominfo& gf, geominfo& gc);
void comm_free(int comm);

}  // namespace orv

// The failure family's form for the message layer's abort (base/fatal.hpp).
#define ORV_GABORT(routine, message) \
  (::orv::fatal_detail::record(ORV_FAIL_SITE(local)), ::orv::layer_gabort((routine), (message)))
