/*
 * Pins down how the solver entry points behave in a build without PETSc: the parallel calls return
 * with the right-hand side untouched, while the serial ones end the run with an error naming the
 * routine.
 */
#include "stokes/petscimple.hpp"

#include <gtest/gtest.h>

#include "parallel/message.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

TEST(Petscimple, StartEndAndParallelEntryPointsDoNothing) {
  initialize();
  geominfo g;
  // Distinct nonzero entries, so a solve that cleared, swapped or overwrote them would fail the
  // checks below.
  double rhs[2] = {1.0, 2.0};
  simplepetsc_create_everything_parallel(4, 1, 1, 1);
  simplepetsc_create_everything_parallelt(4, 1, false, 1, 1, 1, g);
  simplepetsc_insert_value_parallel(3.0, 1, 1);
  simplepetsc_insert_value_parallelt(3.0, 1, 1);
  simplepetsc_solve_parallel(rhs, g, 1, 1, 1, 0);
  simplepetsc_solve_parallelt(rhs, g, 1, 1, 1, 0, true);
  simplepetsc_destroy_everythingt();
  EXPECT_EQ(rhs[0], 1.0);
  EXPECT_EQ(rhs[1], 2.0);
  finalize();
}

// GoogleTest runs suites named *DeathTest before the others, so these checks precede the
// initialize() call of the test above.
TEST(PetscimpleDeathTest, SerialEntryPointsStopTheRun) {
  int nnz[1] = {1};
  int icol[1] = {1};
  double v[1] = {1.0};
  EXPECT_ENDS_RUN(simplepetsc_create_everything(1, nnz),
                  "ERROR: simplePETSc_create_everything called when PETSc not present");
  EXPECT_ENDS_RUN(simplepetsc_destroy_everything(),
                  "ERROR: simplePETSc_destroy_everything called when PETSc not present");
  EXPECT_ENDS_RUN(simplepetsc_insert_fullrow(1, v), "ERROR: simplePETSc_insert_fullrow called when PETSc not present");
  EXPECT_ENDS_RUN(simplepetsc_insert_compactrow(1, 1, icol, v),
                  "ERROR: simplePETSc_insert_compactrow called when PETSc not present");
  EXPECT_ENDS_RUN(simplepetsc_solve(v), "ERROR: simplePETSc_solve called when PETSc not present");
}

}  // namespace
}  // namespace orv
