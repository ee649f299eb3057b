/*
 * Passes program start and end on to the message layer and answers the calls of a sparse solver
 * that is absent. The parallel calls return at once and store nothing, so a sequence of create,
 * insert, solve and destroy runs through without a result. The serial calls stop the run at the
 * first one reached; they are declared noreturn, so ORV_FAIL must not come back.
 */
#include "stokes/petscimple.hpp"

#include "base/fatal.hpp"
#include "parallel/message.hpp"

namespace orv {

void initialize() { mpiinitialize(); }
void finalize() { mpifinalize(); }

void simplepetsc_create_everything_parallel(int, int, int, int) {}
void simplepetsc_create_everything_parallelt(int, int, bool, int, int, int, const geominfo&) {}
void simplepetsc_insert_value_parallel(double, int, int) {}
void simplepetsc_insert_value_parallelt(double, int, int) {}
// The solves leave rhs as it came: a caller that reads the span back finds its input, not a
// solution.
void simplepetsc_solve_parallel(std::span<double>, const geominfo&, int, int, int, int) {}
void simplepetsc_solve_parallelt(std::span<double>, const geominfo&, int, int, int, int, bool) {}
void simplepetsc_destroy_everythingt() {}

// A caller may reach these on some processes only, so they take the whole
// run down rather than wait for the others.
void simplepetsc_create_everything(int, const int*) {
  ORV_FAIL(local, "ERROR: simplePETSc_create_everything called when PETSc not present");
}
void simplepetsc_destroy_everything() {
  ORV_FAIL(local, "ERROR: simplePETSc_destroy_everything called when PETSc not present");
}
void simplepetsc_insert_fullrow(int, std::span<const double>) {
  ORV_FAIL(local, "ERROR: simplePETSc_insert_fullrow called when PETSc not present");
}
void simplepetsc_insert_compactrow(int, int, std::span<const int>, std::span<const double>) {
  ORV_FAIL(local, "ERROR: simplePETSc_insert_compactrow called when PETSc not present");
}
void simplepetsc_solve(std::span<double>) { ORV_FAIL(local, "ERROR: simplePETSc_solve called when PETSc not present"); }

}  // namespace orv
