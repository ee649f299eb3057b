// mpi-procs: 1 2 4
// The message layer over MPI: reductions and their skip rules, broadcasts,
// rank-ordered sections, point-to-point messages with their byte counts and
// the communicators of the multigrid levels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "parallel/message.hpp"

namespace orv {
namespace {

int rank() { return mynode_global(); }
int size() { return numnodes_global(); }

// A record whose four communicators are all the world.
geominfo world_record() {
  geominfo g;
  g.comm_mesh = g.comm_duplicate = g.comm_vertical = g.comm_horizontal = comm_global();
  g.nnodes = size();
  g.nnz = size();
  return g;
}

TEST(MpiMessage, Identity) {
  EXPECT_TRUE(message_layer_is_mpi());
  EXPECT_EQ(numnodes(comm_global()), size());
  EXPECT_EQ(mynode(comm_global()), rank());
  EXPECT_GE(rank(), 0);
  EXPECT_LT(rank(), size());
  const double t0 = dclock();
  EXPECT_GE(dclock(), t0);
}

TEST(MpiMessage, ReductionsCombineOverTheCommunicator) {
  const geominfo g = world_record();
  const int s = size(), r = rank();
  const double sum = s * (s + 1) / 2.0;
  const struct {
    const char* name;
    void (*op)(double*, int, const geominfo&);
    double want0, want1;
  } real_cases[] = {
      {"grsum", grsum, sum, -sum},          {"gr8sum", gr8sum, sum, -sum}, {"grhigh", grhigh, double(s), -1.0},
      {"grlow", grlow, 1.0, -double(s)},    {"grzsum", grzsum, sum, -sum}, {"grzmax", grzmax, double(s), -1.0},
      {"grzmin", grzmin, 1.0, -double(s)},  {"grhsum", grhsum, sum, -sum}, {"drsum", drsum, sum, -sum},
  };
  for (const auto& c : real_cases) {
    double a[2] = {r + 1.0, -(r + 1.0)};
    c.op(a, 2, g);
    EXPECT_EQ(a[0], c.want0) << c.name;
    EXPECT_EQ(a[1], c.want1) << c.name;
  }
  const struct {
    const char* name;
    void (*op)(int*, int, const geominfo&);
    int want0, want1;
  } int_cases[] = {
      {"gisum", gisum, int(sum), -int(sum)},
      {"gihigh", gihigh, s, -1},
      {"gilow", gilow, 1, -s},
      {"gizsum", gizsum, int(sum), -int(sum)},
  };
  for (const auto& c : int_cases) {
    int i[2] = {r + 1, -(r + 1)};
    c.op(i, 2, g);
    EXPECT_EQ(i[0], c.want0) << c.name;
    EXPECT_EQ(i[1], c.want1) << c.name;
  }
  std::int64_t big[2] = {(std::int64_t{1} << 40) * (r + 1), -1};
  gi8sum(big, 2, g);
  EXPECT_EQ(big[0], (std::int64_t{1} << 40) * static_cast<std::int64_t>(sum));
  EXPECT_EQ(big[1], -s);

  // Logical or: true only on the last rank; logical and: false only on rank 0.
  bool lor[2] = {r == s - 1, false}, zlor[2] = {r == s - 1, false}, zland[2] = {r != 0, true};
  glor(lor, 2, g);
  gzlor(zlor, 2, g);
  gzland(zland, 2, g);
  EXPECT_TRUE(lor[0]);
  EXPECT_FALSE(lor[1]);
  EXPECT_TRUE(zlor[0]);
  EXPECT_FALSE(zlor[1]);
  EXPECT_FALSE(zland[0]);
  EXPECT_TRUE(zland[1]);
  std::uint8_t bits[2] = {static_cast<std::uint8_t>(1u << (r % 8)), 0};
  gbor(bits, 2, g);
  EXPECT_EQ(bits[0], static_cast<std::uint8_t>((1u << std::min(s, 8)) - 1));
  EXPECT_EQ(bits[1], 0);
}

TEST(MpiMessage, CountZeroChangesNothing) {
  const geominfo g = world_record();
  double a[1] = {rank() + 0.5};
  int i[1] = {rank() + 7};
  grsum(a, 0, g);
  grhigh(a, 0, g);
  gisum(i, 0, g);
  grhsum(a, 0, g);
  EXPECT_EQ(a[0], rank() + 0.5);
  EXPECT_EQ(i[0], rank() + 7);
}

TEST(MpiMessage, SkipRulesLeaveLocalValues) {
  // One process on the level: the mesh reductions and ibroadcast make no
  // call, even though the communicator holds several processes.
  geominfo g = world_record();
  g.nnodes = 1;
  g.nnz = 1;
  double a[1] = {rank() + 1.0};
  grsum(a, 1, g);
  grhigh(a, 1, g);
  grzsum(a, 1, g);
  grzmax(a, 1, g);
  EXPECT_EQ(a[0], rank() + 1.0);
  int i[1] = {rank()};
  gisum(i, 1, g);
  gizsum(i, 1, g);
  ibroadcast(i, 1, g);
  EXPECT_EQ(i[0], rank());
  bool l[1] = {rank() == 0};
  glor(l, 1, g);
  gzlor(l, 1, g);
  EXPECT_EQ(l[0], rank() == 0);

  // Several processes but one along z: the column sums skip, gzlor and
  // gzland still reduce over comm_vertical, grhsum always reduces.
  g = world_record();
  g.nnz = 1;
  double z[1] = {rank() + 1.0};
  grzsum(z, 1, g);
  grzmin(z, 1, g);
  EXPECT_EQ(z[0], rank() + 1.0);
  bool zl[1] = {rank() == size() - 1};
  gzlor(zl, 1, g);
  EXPECT_TRUE(zl[0]);
  double h[1] = {1.0};
  grhsum(h, 1, g);
  EXPECT_EQ(h[0], size());
}

TEST(MpiMessage, DuplicateSumSkipsSingleMemberCommunicator) {
  // The finest layout: each process is its own duplicate group.
  geominfo g = world_record();
  g.nnx = size();
  g.nny = g.nnz = g.nnb = 1;
  g.myxc = rank();
  coarse_communicators(g, g);
  EXPECT_EQ(numnodes(g.comm_duplicate), 1);
  double a[1] = {rank() + 1.0};
  drsum(a, 1, g);
  EXPECT_EQ(a[0], rank() + 1.0);
  rbroadcast_duplicate(a, 1, g);
  EXPECT_EQ(a[0], rank() + 1.0);
  comm_free(g.comm_mesh);
  comm_free(g.comm_duplicate);
  comm_free(g.comm_vertical);
  comm_free(g.comm_horizontal);
}

TEST(MpiMessage, BroadcastsFromRankZero) {
  const geominfo g = world_record();
  int i[3] = {rank(), 10 + rank(), 20 + rank()};
  ibroadcast(i, 3, g);
  EXPECT_EQ(i[0], 0);
  EXPECT_EQ(i[2], 20);
  char c[6] = "xxxxx";
  if (rank() == 0) std::snprintf(c, sizeof c, "hello");
  cbroadcast(c, 5, g);
  EXPECT_EQ(std::string(c, 5), "hello");
  double r[2] = {rank() * 1.5, -rank() * 1.0};
  rbroadcast_duplicate(r, 2, g);
  EXPECT_EQ(r[0], 0.0);
  EXPECT_EQ(r[1], 0.0);
}

// The forms that take a communicator handle, on every process of the run.
TEST(MpiMessage, CommunicatorHandleForms) {
  const int s = size(), r = rank(), world = comm_global();
  const double sum = s * (s + 1) / 2.0;
  double a[3] = {r + 1.0, r + 1.0, r + 1.0};
  grsum(a, 1, world);
  grhigh(a + 1, 1, world);
  grlow(a + 2, 1, world);
  EXPECT_EQ(a[0], sum);
  EXPECT_EQ(a[1], double(s));
  EXPECT_EQ(a[2], 1.0);
  int i[3] = {r + 1, r + 1, r + 1};
  gisum(i, 1, world);
  gihigh(i + 1, 1, world);
  gilow(i + 2, 1, world);
  EXPECT_EQ(i[0], int(sum));
  EXPECT_EQ(i[1], s);
  EXPECT_EQ(i[2], 1);
  bool last = (r == s - 1);
  glor(&last, 1, world);
  EXPECT_TRUE(last);
  int b = 7 + r;
  ibroadcast(&b, 1, world);
  EXPECT_EQ(b, 7);
  double d = 0.5 + r;
  rbroadcast(&d, 1, world);
  EXPECT_EQ(d, 0.5);
  char c[2] = {static_cast<char>('a' + r % 20), 0};
  cbroadcast(c, 1, world);
  EXPECT_EQ(c[0], 'a');
}

TEST(MpiMessage, HighToRootOnly) {
  const geominfo g = world_record();
  std::int64_t i[2] = {std::int64_t{1} << 35 | rank(), -rank()};
  std::int64_t w[2] = {-7, -7};
  const int root = size() - 1;
  gihigh8(i, w, 2, root, g);
  if (rank() == root) {
    EXPECT_EQ(w[0], std::int64_t{1} << 35 | (size() - 1));
    EXPECT_EQ(w[1], 0);
  } else {
    EXPECT_EQ(w[0], -7);
  }
}

TEST(MpiMessage, RankOrderedSectionRunsInRankOrder) {
  char dir[256] = {};
  if (rank() == 0) {
    char tmpl[] = "/tmp/orvane_msgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::snprintf(dir, sizeof dir, "%s", tmpl);
  }
  const geominfo g = world_record();
  cbroadcast(dir, sizeof dir, g);
  const std::string file = std::string(dir) + "/order.txt";
  for (int pass = 0; pass < 2; ++pass) {
    gsyncs_start();
    // Lower ranks linger: without the ordering the higher ranks would write first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 * (size() - 1 - rank())));
    std::ofstream(file, std::ios::app) << rank() << '\n';
    gsyncs_end();
  }
  gsync();
  if (rank() == 0) {
    std::ifstream in(file);
    std::vector<int> order;
    for (int v; in >> v;) order.push_back(v);
    std::vector<int> want;
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < size(); ++k) want.push_back(k);
    EXPECT_EQ(order, want);
    std::remove(file.c_str());
    rmdir(dir);
  }
  gsync();
}

TEST(MpiMessage, PointToPointReturnsReceivedBytes) {
  const geominfo g = world_record();
  const int s = size(), r = rank();
  const int right = (r + 1) % s, left = (r + s - 1) % s;

  // irecv posted before the matching send, completed with msgwait. Tags are
  // a base plus the sender's rank. Each rank sends r + 1 doubles into a
  // buffer with room for more.
  std::vector<double> out(r + 1, 100.0 + r), in(s + 1, -1.0);
  const int req = irecv(10000 + left, in.data(), static_cast<int>(in.size() * sizeof(double)), g);
  csend(10000 + r, out.data(), static_cast<int>(out.size() * sizeof(double)), right, g);
  EXPECT_EQ(msgwait(req), static_cast<int>((left + 1) * sizeof(double)));
  EXPECT_EQ(in[0], 100.0 + left);
  EXPECT_EQ(in[left], 100.0 + left);
  EXPECT_EQ(in[left + 1], -1.0);

  // Two receives pending at once, completed in the other order.
  int a = -1, b = -1;
  const int ra = irecv(20000 + left, &a, sizeof a, g);
  const int rb = irecv(30000 + left, &b, sizeof b, g);
  EXPECT_NE(ra, rb);
  const int va = 1000 + r, vb = 2000 + r;
  csend(30000 + r, &vb, sizeof vb, right, g);
  csend(20000 + r, &va, sizeof va, right, g);
  EXPECT_EQ(msgwait(rb), static_cast<int>(sizeof b));
  EXPECT_EQ(msgwait(ra), static_cast<int>(sizeof a));
  EXPECT_EQ(a, 1000 + left);
  EXPECT_EQ(b, 2000 + left);

  // Combined exchange: 3 bytes into a 16-byte buffer.
  const char msg[3] = {'a', 'b', static_cast<char>('0' + r % 10)};
  char got[16] = {};
  const int n = csendrecv(40000 + r, msg, 3, right, 40000 + left, got, 16, g);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(got[2], static_cast<char>('0' + left % 10));

  // Blocking receive after the neighbour's send; rank 0 of several receives
  // first so that the send to it must wait for the posted receive.
  if (s > 1) {
    int v = 0;
    if (r % 2 == 0) {
      csend(50000 + r, &r, sizeof r, right, g);
      EXPECT_EQ(crecv(50000 + left, &v, sizeof v, g), static_cast<int>(sizeof v));
    } else {
      EXPECT_EQ(crecv(50000 + left, &v, sizeof v, g), static_cast<int>(sizeof v));
      csend(50000 + r, &r, sizeof r, right, g);
    }
    EXPECT_EQ(v, left);
  }
}

TEST(MpiMessage, FinestCommunicatorsFollowTheLayout) {
  // Processes along x and, with 4 processes, 2 along z.
  geominfo g = world_record();
  g.nnz = size() >= 4 ? 2 : 1;
  g.nnx = size() / g.nnz;
  g.nny = g.nnb = 1;
  g.myxc = rank() % g.nnx;
  g.myzc = rank() / g.nnx;
  g.nnodes = size();
  coarse_communicators(g, g);
  EXPECT_EQ(numnodes(g.comm_duplicate), 1);
  EXPECT_EQ(numnodes(g.comm_mesh), size());
  EXPECT_EQ(mynode(g.comm_mesh), rank());
  EXPECT_EQ(numnodes(g.comm_vertical), g.nnz);
  EXPECT_EQ(mynode(g.comm_vertical), g.myzc);
  EXPECT_EQ(numnodes(g.comm_horizontal), g.nnx);
  EXPECT_EQ(mynode(g.comm_horizontal), g.myxc);
  for (int c : {g.comm_mesh, g.comm_duplicate, g.comm_vertical, g.comm_horizontal}) comm_free(c);
}

TEST(MpiMessage, CoarseLevelWithHalfTheProcessesAlongX) {
  if (size() < 2) GTEST_SKIP() << "needs two processes";
  // Fine: nnx along x (and 2 along z with 4 processes); coarse: half along x.
  geominfo gf = world_record();
  gf.nnz = size() >= 4 ? 2 : 1;
  gf.nnx = size() / gf.nnz;
  gf.nny = gf.nnb = 1;
  gf.myxc = rank() % gf.nnx;
  gf.myzc = rank() / gf.nnx;
  geominfo gc;
  gc.nnx = gf.nnx / 2;
  gc.nny = 1;
  gc.nnz = gf.nnz;
  gc.nnb = 1;
  coarse_communicators(gf, gc);
  const int sub_index = gf.myxc % 2;
  const int coarse_node = gf.myxc / 2 + gc.nnx * gf.myzc;
  EXPECT_EQ(numnodes(gc.comm_duplicate), 2);
  EXPECT_EQ(mynode(gc.comm_duplicate), sub_index);
  EXPECT_EQ(numnodes(gc.comm_mesh), gc.nnx * gc.nnz);
  EXPECT_EQ(mynode(gc.comm_mesh), coarse_node);
  EXPECT_EQ(numnodes(gc.comm_vertical), gc.nnz);
  EXPECT_EQ(mynode(gc.comm_vertical), gf.myzc);
  EXPECT_EQ(numnodes(gc.comm_horizontal), gc.nnx);

  // The two copies of the coarse layout are separate: a sum over comm_mesh
  // stays within a copy; drsum adds the two members of a duplicate group.
  gc.nnodes = gc.nnx * gc.nnz;
  double a[1] = {1.0};
  grsum(a, 1, gc);
  EXPECT_EQ(a[0], gc.nnodes);
  double d[1] = {rank() + 1.0};
  drsum(d, 1, gc);
  const int partner = sub_index == 0 ? rank() + 1 : rank() - 1;
  EXPECT_EQ(d[0], rank() + 1.0 + partner + 1.0);
  double r[1] = {rank() * 1.0};
  rbroadcast_duplicate(r, 1, gc);
  EXPECT_EQ(r[0], sub_index == 0 ? rank() : partner);
  for (int c : {gc.comm_mesh, gc.comm_duplicate, gc.comm_vertical, gc.comm_horizontal}) comm_free(c);
}

TEST(MpiMessage, FreeingTheWorldHandleIsHarmless) {
  comm_free(comm_global());
  gsync();
  EXPECT_EQ(numnodes(comm_global()), size());
}

}  // namespace
}  // namespace orv
