// The single-process message layer: identity of one process, reductions and
// broadcasts that leave the local values, and the calls that end the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "base/fatal.hpp"
#include "parallel/message.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

geominfo one_process() {
  geominfo g;
  g.comm_mesh = comm_global();
  g.nnodes = 2;  // the single-process layer ignores the counts altogether
  g.nnz = 2;
  return g;
}

TEST(SerialMessage, IdentityOfOneProcess) {
  EXPECT_FALSE(message_layer_is_mpi());
  EXPECT_EQ(comm_global(), 1);
  EXPECT_EQ(numnodes_global(), 1);
  EXPECT_EQ(mynode_global(), 0);
  EXPECT_EQ(numnodes(77), 1);
  EXPECT_EQ(mynode(77), 0);
}

TEST(SerialMessage, ReductionsAndBroadcastsKeepLocalValues) {
  const geominfo g = one_process();
  using RealOp = void (*)(double*, int, const geominfo&);
  for (RealOp op : {grhigh, grlow, grsum, gr8sum, grzsum, grzmin, grzmax, grhsum, drsum, rbroadcast_duplicate}) {
    double a[3] = {1.5, -2.0, 7.0};
    op(a, 3, g);
    EXPECT_EQ(a[0], 1.5);
    EXPECT_EQ(a[1], -2.0);
    EXPECT_EQ(a[2], 7.0);
  }
  using IntOp = void (*)(int*, int, const geominfo&);
  for (IntOp op : {gihigh, gilow, gisum, gizsum, ibroadcast}) {
    int i[2] = {3, -4};
    op(i, 2, g);
    EXPECT_EQ(i[0], 3);
    EXPECT_EQ(i[1], -4);
  }
  std::int64_t big[1] = {std::int64_t{1} << 40};
  gi8sum(big, 1, g);
  EXPECT_EQ(big[0], std::int64_t{1} << 40);
  for (auto op : {glor, gzlor, gzland}) {
    bool l[2] = {true, false};
    op(l, 2, g);
    EXPECT_TRUE(l[0]);
    EXPECT_FALSE(l[1]);
  }
  std::uint8_t b[1] = {0x5a};
  gbor(b, 1, g);
  EXPECT_EQ(b[0], 0x5a);
  char c[4] = {'a', 'b', 'c', 'd'};
  cbroadcast(c, 4, g);
  EXPECT_EQ(c[3], 'd');
}

TEST(SerialMessage, SectionsBarriersAndCommunicatorsAreNoOps) {
  testing::internal::CaptureStdout();
  gsyncs_start();
  std::cout << "inside";
  gsyncs_end();
  gsync();
  gflush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "inside");
  geominfo gf = one_process(), gc;
  gc.comm_mesh = 42;
  coarse_communicators(gf, gc);
  EXPECT_EQ(gc.comm_mesh, 42);
  comm_free(gc.comm_mesh);
  mpiinitialize();
  mpifinalize();
}

TEST(SerialMessage, ClockMeasuresProcessorTime) {
  const double t0 = dclock();
  volatile double x = 0;
  for (int k = 0; k < 20000000; ++k) x = x + 1e-9 * k;
  const double t1 = dclock();
  EXPECT_GT(t1, t0);
  EXPECT_LT(t1 - t0, 60.0);
  // Waiting is no processor time: a sleep of 0.2 s reads as at most the
  // clock's resolution of about a millisecond; readings never go back.
  double prev = dclock();
  for (int k = 0; k < 4; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double t = dclock();
    EXPECT_GE(t, prev);
    prev = t;
  }
  EXPECT_LT(prev - t1, 0.02);
}

TEST(SerialMessageDeathTest, PointToPointEndsTheRun) {
  const geominfo g = one_process();
  char buf[4] = {};
  EXPECT_ENDS_RUN(csend(1, buf, 4, 0, g), "csend should not be called in 1-cpu mode");
  EXPECT_ENDS_RUN(crecv(1, buf, 4, g), "crecv should not be called in 1-cpu mode");
  EXPECT_ENDS_RUN(csendrecv(1, buf, 4, 0, 2, buf, 4, g), "csendrecv should not be called in 1-cpu mode");
  EXPECT_ENDS_RUN(irecv(1, buf, 4, g), "irecv should not be called in 1-cpu mode");
  EXPECT_ENDS_RUN(msgwait(0), "msgwait should not be called in 1-cpu mode");
}

TEST(SerialMessageDeathTest, StopAndAbort) {
  EXPECT_EXIT(
      {
        testsupport::stdout_to_stderr();
        gstop();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        testsupport::stdout_to_stderr();
        ORV_GABORT("sub", "message");
      },
      testing::ExitedWithCode(134), "ERROR in sub: \n   message");
}

// The message layer's abort takes the path of every local failure: the
// process ends at once, and exit handlers (which under MPI could wait in a
// shutdown that the other processes never join) do not run. A handler that
// would change the status to 99 shows whether they ran.
TEST(SerialMessageDeathTest, LocalFailuresRunNoExitHandlers) {
  const auto exit_handler_changes_status = [] { std::atexit([] { std::_Exit(99); }); };
  EXPECT_EXIT(
      {
        testsupport::stdout_to_stderr();
        exit_handler_changes_status();
        ORV_GABORT("sub", "message");
      },
      testing::ExitedWithCode(134), "ERROR in sub: \n   message");
  EXPECT_EXIT(
      {
        testsupport::stdout_to_stderr();
        exit_handler_changes_status();
        ORV_FAIL(local, "ERROR: a local failure");
      },
      testing::ExitedWithCode(1), "ERROR: a local failure");
}

}  // namespace
}  // namespace orv
