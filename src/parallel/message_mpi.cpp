// Message layer over MPI. The only file of the system that includes an MPI
// header: every other object file is compiled once for both programs.
//
// Communicators travel as MPI's integer (Fortran) handles; non-blocking
// receive requests as indices into a table kept here. Real buffers are
// 64-bit, integer buffers 32-bit, logical buffers bool, byte buffers uint8.
// Only the C interface of MPI is used.
#define OMPI_SKIP_MPICXX 1
#define MPICH_SKIP_MPICXX 1
#include <mpi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "parallel/abort_text.hpp"
#include "parallel/message.hpp"

namespace orv {
namespace {

MPI_Comm to_comm(int handle) { return MPI_Comm_f2c(static_cast<MPI_Fint>(handle)); }
int to_handle(MPI_Comm comm) { return static_cast<int>(MPI_Comm_c2f(comm)); }

void flush_stdout() {
  std::cout.flush();
  std::fflush(stdout);
}

// Pending non-blocking receives: the handle returned by irecv is the index.
std::vector<MPI_Request> g_requests;

int store_request(MPI_Request req) {
  for (std::size_t k = 0; k < g_requests.size(); ++k) {
    if (g_requests[k] == MPI_REQUEST_NULL) {
      g_requests[k] = req;
      return static_cast<int>(k);
    }
  }
  g_requests.push_back(req);
  return static_cast<int>(g_requests.size() - 1);
}

int received_bytes(const MPI_Status& status) {
  int count = 0;
  MPI_Get_count(&status, MPI_BYTE, &count);
  return count;
}

// One element-wise all-reduce in place over `comm`; n <= 0 moves nothing.
template <class T>
void allreduce(T* a, int n, MPI_Datatype type, MPI_Op op, int comm) {
  MPI_Allreduce(MPI_IN_PLACE, a, n > 0 ? n : 0, type, op, to_comm(comm));
}

// The reduction of grsum_high: a message of doubles whose first holds the
// count of sums that follow it; the rest are maxima.
void sum_then_high(void* in, void* inout, int* len, MPI_Datatype* type) {
  int bytes = 0;
  MPI_Type_size(*type, &bytes);
  const int n = bytes / static_cast<int>(sizeof(double));
  for (int e = 0; e < *len; ++e) {
    const double* a = static_cast<const double*>(in) + std::ptrdiff_t{e} * n;
    double* b = static_cast<double*>(inout) + std::ptrdiff_t{e} * n;
    const int ns = static_cast<int>(a[0]);
    for (int k = 1; k <= ns; ++k) b[k] += a[k];
    for (int k = ns + 1; k < n; ++k)
      if (a[k] > b[k] || a[k] != a[k]) b[k] = a[k];
  }
}

bool mpi_running() {
  int initialised = 0, finalised = 0;
  MPI_Initialized(&initialised);
  MPI_Finalized(&finalised);
  return initialised && !finalised;
}

int hook_world_rank() { return mpi_running() ? mynode_global() : 0; }

[[noreturn]] void hook_abort_all(int code) {
  flush_stdout();
  if (mpi_running()) MPI_Abort(MPI_COMM_WORLD, code);
  std::_Exit(code);
}

[[noreturn]] void hook_stop_all(int code) {
  flush_stdout();
  if (mpi_running()) {
    MPI_Barrier(MPI_COMM_WORLD);
    MPI_Finalize();
  }
  std::exit(code);
}

}  // namespace

bool message_layer_is_mpi() { return true; }

// ---------------------------------------------------------------- identity

void mpiinitialize() {
  int ierr = MPI_Init(nullptr, nullptr);
  FatalHooks hooks;
  hooks.world_rank = hook_world_rank;
  hooks.abort_all = hook_abort_all;
  hooks.stop_all = hook_stop_all;
  set_fatal_hooks(hooks);
  if (mynode_global() == 0) {
    console::line(console::each_always, "Initialised MPI: ierr=", ierr);
    flush_stdout();
  }
}

void mpifinalize() {
  flush_stdout();
  MPI_Finalize();
}

int comm_global() {
  // After the end of the message layer (a solver's level records released at
  // the end of the program) no handle may be asked for: the one last known.
  static int world = 0;
  int finalised = 0;
  MPI_Finalized(&finalised);
  if (!finalised) world = to_handle(MPI_COMM_WORLD);
  return world;
}

int numnodes_global() {
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return size;
}

int mynode_global() {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  return rank;
}

int numnodes(int comm) {
  int size = 1;
  MPI_Comm_size(to_comm(comm), &size);
  return size;
}

int mynode(int comm) {
  int rank = 0;
  MPI_Comm_rank(to_comm(comm), &rank);
  return rank;
}

// -------------------------------------------------------------- broadcasts

void ibroadcast(int* i, int n, const geominfo& g) {
  if (g.nnodes == 1) return;
  MPI_Bcast(i, n > 0 ? n : 0, MPI_INT, 0, to_comm(g.comm_mesh));
}

void cbroadcast(char* b, int n, const geominfo& g) {
  MPI_Bcast(b, n > 0 ? n : 0, MPI_CHAR, 0, to_comm(g.comm_mesh));
}

void rbroadcast_duplicate(double* r, int n, const geominfo& g) { rbroadcast(r, n, g.comm_duplicate); }

void ibroadcast(int* i, int n, int comm) { MPI_Bcast(i, n > 0 ? n : 0, MPI_INT, 0, to_comm(comm)); }
void cbroadcast(char* b, int n, int comm) { MPI_Bcast(b, n > 0 ? n : 0, MPI_CHAR, 0, to_comm(comm)); }
void rbroadcast(double* r, int n, int comm) { MPI_Bcast(r, n > 0 ? n : 0, MPI_DOUBLE, 0, to_comm(comm)); }

// -------------------------------------------------------------- reductions
// The skip rules read counts that every member of the communicator shares,
// so all members skip together; a skipped call leaves the local values,
// which are the result for a communicator of one process.

void grhigh(double* a, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(a, n, MPI_DOUBLE, MPI_MAX, g.comm_mesh);
}
void grlow(double* a, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(a, n, MPI_DOUBLE, MPI_MIN, g.comm_mesh);
}
void grsum_high(double* s, int ns, double* h, int nh, const geominfo& g) {
  constexpr int most = 16;
  if (ns < 0 || nh < 0 || ns + nh > most) ORV_FAIL(local, "grsum_high: more than 16 values");
  if (g.nnodes == 1) return;
  // One derived type per message length, and the operation, made once.
  static MPI_Op op = MPI_OP_NULL;
  static MPI_Datatype types[most + 2] = {};
  static bool made[most + 2] = {};
  const int n = 1 + ns + nh;
  if (op == MPI_OP_NULL) MPI_Op_create(sum_then_high, 1, &op);
  if (!made[n]) {
    MPI_Type_contiguous(n, MPI_DOUBLE, &types[n]);
    MPI_Type_commit(&types[n]);
    made[n] = true;
  }
  double buf[most + 1];
  buf[0] = ns;
  std::copy_n(s, ns, buf + 1);
  std::copy_n(h, nh, buf + 1 + ns);
  MPI_Allreduce(MPI_IN_PLACE, buf, 1, types[n], op, to_comm(g.comm_mesh));
  std::copy_n(buf + 1, ns, s);
  std::copy_n(buf + 1 + ns, nh, h);
}

void grsum(double* a, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(a, n, MPI_DOUBLE, MPI_SUM, g.comm_mesh);
}
void gihigh(int* i, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(i, n, MPI_INT, MPI_MAX, g.comm_mesh);
}
void gilow(int* i, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(i, n, MPI_INT, MPI_MIN, g.comm_mesh);
}
void gisum(int* i, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(i, n, MPI_INT, MPI_SUM, g.comm_mesh);
}
void gi8sum(std::int64_t* i, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(i, n, MPI_INT64_T, MPI_SUM, g.comm_mesh);
}
void glor(bool* l, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(l, n, MPI_CXX_BOOL, MPI_LOR, g.comm_mesh);
}
void gbor(std::uint8_t* b, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(b, n, MPI_BYTE, MPI_BOR, g.comm_mesh);
}
void grzsum(double* a, int n, const geominfo& g) {
  if (g.nnz != 1) allreduce(a, n, MPI_DOUBLE, MPI_SUM, g.comm_vertical);
}
void grzmin(double* a, int n, const geominfo& g) {
  if (g.nnz != 1) allreduce(a, n, MPI_DOUBLE, MPI_MIN, g.comm_vertical);
}
void grzmax(double* a, int n, const geominfo& g) {
  if (g.nnz != 1) allreduce(a, n, MPI_DOUBLE, MPI_MAX, g.comm_vertical);
}
void gizsum(int* i, int n, const geominfo& g) {
  if (g.nnz != 1) allreduce(i, n, MPI_INT, MPI_SUM, g.comm_vertical);
}
void gzlor(bool* l, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(l, n, MPI_CXX_BOOL, MPI_LOR, g.comm_vertical);
}
void gzland(bool* l, int n, const geominfo& g) {
  if (g.nnodes != 1) allreduce(l, n, MPI_CXX_BOOL, MPI_LAND, g.comm_vertical);
}
void grhsum(double* a, int n, const geominfo& g) {
  allreduce(a, n, MPI_DOUBLE, MPI_SUM, g.comm_horizontal);
}
void drsum(double* a, int n, const geominfo& g) {
  if (numnodes(g.comm_duplicate) != 1) allreduce(a, n, MPI_DOUBLE, MPI_SUM, g.comm_duplicate);
}

void grhigh(double* a, int n, int comm) { allreduce(a, n, MPI_DOUBLE, MPI_MAX, comm); }
void grlow(double* a, int n, int comm) { allreduce(a, n, MPI_DOUBLE, MPI_MIN, comm); }
void grsum(double* a, int n, int comm) { allreduce(a, n, MPI_DOUBLE, MPI_SUM, comm); }
void gihigh(int* i, int n, int comm) { allreduce(i, n, MPI_INT, MPI_MAX, comm); }
void gilow(int* i, int n, int comm) { allreduce(i, n, MPI_INT, MPI_MIN, comm); }
void gisum(int* i, int n, int comm) { allreduce(i, n, MPI_INT, MPI_SUM, comm); }
void glor(bool* l, int n, int comm) { allreduce(l, n, MPI_CXX_BOOL, MPI_LOR, comm); }

void gihigh8(std::int64_t* i, std::int64_t* iwork, int n, int root, const geominfo& g) {
  if (g.nnodes == 1) {
    // One process: its own values are the maximum.
    for (int k = 0; k < n; ++k) iwork[k] = i[k];
    return;
  }
  MPI_Reduce(i, iwork, n > 0 ? n : 0, MPI_INT64_T, MPI_MAX, root, to_comm(g.comm_mesh));
}

// ----------------------------------------------------- point-to-point

void csend(int it, const void* buf, int nb, int node, const geominfo& g) {
  MPI_Send(buf, nb, MPI_BYTE, node, it, to_comm(g.comm_mesh));
}

int crecv(int it, void* buf, int nb, const geominfo& g) {
  MPI_Status status;
  MPI_Recv(buf, nb, MPI_BYTE, MPI_ANY_SOURCE, it, to_comm(g.comm_mesh), &status);
  return received_bytes(status);
}

int csendrecv(int its, const void* bufs, int lens, int nodes, int itr, void* bufr, int lenr, const geominfo& g) {
  MPI_Status status;
  MPI_Sendrecv(bufs, lens, MPI_BYTE, nodes, its, bufr, lenr, MPI_BYTE, MPI_ANY_SOURCE, itr, to_comm(g.comm_mesh),
               &status);
  return received_bytes(status);
}

int csendrecv_with(int its, const void* bufs, int lens, int node, int itr, void* bufr, int lenr, const geominfo& g) {
  MPI_Status status;
  MPI_Sendrecv(bufs, lens, MPI_BYTE, node, its, bufr, lenr, MPI_BYTE, node, itr, to_comm(g.comm_mesh), &status);
  return received_bytes(status);
}

int irecv(int it, void* buf, int len, const geominfo& g) {
  MPI_Request req;
  MPI_Irecv(buf, len, MPI_BYTE, MPI_ANY_SOURCE, it, to_comm(g.comm_mesh), &req);
  return store_request(req);
}

int msgwait(int id) {
  if (id < 0 || id >= static_cast<int>(g_requests.size()) || g_requests[id] == MPI_REQUEST_NULL)
    ORV_GABORT("msgwait", "no pending receive with this request handle");
  MPI_Status status;
  MPI_Wait(&g_requests[id], &status);  // sets the slot to MPI_REQUEST_NULL
  g_requests[id] = MPI_REQUEST_NULL;
  return received_bytes(status);
}

// ------------------------------------- synchronisation, clock and abort

void gsync() { MPI_Barrier(MPI_COMM_WORLD); }

void gflush() {
  flush_stdout();
  MPI_Barrier(MPI_COMM_WORLD);
}

void gstop() {
  flush_stdout();
  MPI_Barrier(MPI_COMM_WORLD);
  // Finalise so that the launcher sees an orderly end (status 0); leaving
  // MPI running here makes mpirun report every process as failed.
  MPI_Finalize();
  std::exit(0);
}

// Rank-ordered section: rank r passes r + 2 barriers on entry and
// size - r + 1 on exit, so rank r + 1 starts only after rank r finished.
void gsyncs_start() {
  const int r = mynode_global();
  for (int k = 0; k < r + 2; ++k) {
    MPI_Barrier(MPI_COMM_WORLD);
    flush_stdout();
  }
}

void gsyncs_end() {
  const int r = mynode_global();
  const int size = numnodes_global();
  for (int k = 0; k < size - r + 1; ++k) {
    MPI_Barrier(MPI_COMM_WORLD);
    flush_stdout();
  }
}

double dclock() { return MPI_Wtime(); }

void layer_gabort(const std::string& callersub, const std::string& errmsg) {
  // MPI may not run yet (or any more): then this process is alone to end.
  std::cout << gabort_text(callersub, errmsg, hook_world_rank());
  hook_abort_all(134);
}

// ------------------------------------------ communicators of the levels

void coarse_communicators(const geominfo& gf, geominfo& gc) {
  // gf and gc may be the same record: take everything of gf first.
  const int fine_mesh = gf.comm_mesh;
  const int rx = gf.nnx / gc.nnx, ry = gf.nny / gc.nny, rz = gf.nnz / gc.nnz, rb = gf.nnb / gc.nnb;
  const int cx = gf.myxc / rx, cy = gf.myyc / ry, cz = gf.myzc / rz, cb = gf.mybc / rb;
  const int ox = gf.myxc % rx, oy = gf.myyc % ry, oz = gf.myzc % rz, ob = gf.mybc % rb;
  const int coarse_node = cx + gc.nnx * (cy + gc.nny * (cz + gc.nnz * cb));
  const int sub_index = ox + rx * (oy + ry * (oz + rz * ob));
  const int column = cx + gc.nnx * (cy + gc.nny * cb);

  MPI_Comm dup, mesh, vert, horiz;
  if (MPI_Comm_split(to_comm(fine_mesh), coarse_node, sub_index, &dup) != MPI_SUCCESS)
    ORV_FAIL(local, "MPI_Comm_split failed: comm_duplicate");
  if (MPI_Comm_split(to_comm(fine_mesh), sub_index, coarse_node, &mesh) != MPI_SUCCESS)
    ORV_FAIL(local, "MPI_Comm_split failed: comm_mesh");
  if (MPI_Comm_split(mesh, column, cz, &vert) != MPI_SUCCESS) ORV_FAIL(local, "MPI_Comm_split failed: comm_vertical");
  if (MPI_Comm_split(mesh, cz, column, &horiz) != MPI_SUCCESS)
    ORV_FAIL(local, "MPI_Comm_split failed: comm_horizontal");
  gc.comm_duplicate = to_handle(dup);
  gc.comm_mesh = to_handle(mesh);
  gc.comm_vertical = to_handle(vert);
  gc.comm_horizontal = to_handle(horiz);
}

void comm_free(int comm) {
  // After the end of the message layer every communicator is gone already
  // (a solver's level records released at the end of the program).
  if (!mpi_running()) return;
  MPI_Comm c = to_comm(comm);
  // The predefined communicators are not ours to free: a record that never
  // received its own communicators still holds the world handle.
  if (c == MPI_COMM_WORLD || c == MPI_COMM_SELF || c == MPI_COMM_NULL) return;
  if (MPI_Comm_free(&c) != MPI_SUCCESS) ORV_FAIL(local, "MPI_comm_free failed");
}

}  // namespace orv
