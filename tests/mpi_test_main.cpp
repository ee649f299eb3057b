// Main of the tests that run under mpirun: starts the message layer, runs the
// tests on every process, and fails on every process when any one failed.
#include <gtest/gtest.h>

#include "parallel/message.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  orv::mpiinitialize();
  if (orv::mynode_global() != 0) {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
  }
  int failed = RUN_ALL_TESTS() != 0 ? 1 : 0;
  orv::geominfo world;
  world.comm_mesh = orv::comm_global();
  world.nnodes = orv::numnodes_global();
  world.nnz = 1;
  // Always reduce (a one-process run reduces trivially).
  if (world.nnodes > 1) orv::gisum(&failed, 1, world);
  orv::mpifinalize();
  return failed != 0 ? 1 : 0;
}
