#!/usr/bin/env bash
# Decomposition error that needs several processes: more processes than the
# grid allows. Runs the grid test program under mpirun with the error case
# switched on; the run must end with the message and a non-zero status.
set -u

if [ -z "${ORVANE:-}" ] || [ -z "${MPIRUN:-}" ]; then
  echo "no MPI build: skipped"
  exit 0
fi
bin="$(dirname "$ORVANE")/tests/parallel_mpi_grid_test"
if [ ! -x "$bin" ]; then
  echo "FAIL: $bin not built"
  exit 1
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A 2x1x1 grid allows one process (halved for matrix-dependent interpolation,
# but never below one); two processes are too many.
ORVANE_GRID_ERROR_CASE=1 $MPIRUN -x ORVANE_GRID_ERROR_CASE -np 2 "$bin" --gtest_filter='GridErrors.*' \
  > "$scratch/out" 2>&1
status=$?
[ $status -ne 0 ] || fail "too many processes: exit status 0"
count=$(grep -c '^ ERROR: Too many cpus for grid size: max= *1$' "$scratch/out")
[ "$count" = 1 ] || { fail "too many processes: expected the message once, got $count"; cat "$scratch/out"; }

[ $failures -eq 0 ] && echo "grid errors: all passed"
exit $failures
