#!/usr/bin/env bash
# Errors of the geometry check and the domain decomposition on several
# processes: each run must end with its message, written once (or once per
# process where every process reports), and a non-zero status, without a hang.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if ! mpi_available; then
  echo "no MPI build: skipped"
  exit 0
fi

# More processes than the grid allows. Runs the grid test program with the
# error case switched on: a 2x1x1 grid allows one process (halved for
# matrix-dependent interpolation, but never below one); two are too many.
bin="$(dirname "$ORVANE")/tests/parallel_mpi_grid_test"
if [ ! -x "$bin" ]; then
  fail "$bin not built"
else
  ORVANE_GRID_ERROR_CASE=1 timeout "$run_limit" $MPIRUN -x ORVANE_GRID_ERROR_CASE -np 2 "$bin" --gtest_filter='GridErrors.*' \
    > "$scratch/too_many" 2>&1 < /dev/null
  status=$?
  [ $status -ne 0 ] && [ $status -ne 124 ] || fail "too many processes: exit status $status"
  count=$(grep -c '^ ERROR: Too many cpus for grid size: max= *1$' "$scratch/too_many")
  [ "$count" = 1 ] || { fail "too many processes: expected the message once, got $count"; cat "$scratch/too_many"; }
fi

# The real program: processes | geometry settings | message line | how many
# times it is written.
cases=(
  "4|shape='cartesian', nxtot=6, nytot=2, nztot=2|ERROR: nx not enough powers of 2|1"
  "4|shape='cartesian', nxtot=2, nytot=6, nztot=2|ERROR: ny not enough powers of 2|1"
  "4|shape='cartesian', nxtot=2, nytot=2, nztot=6|ERROR: nz not enough powers of 2|1"
  "6|shape='cartesian', nxtot=16, nytot=16, nztot=16|ERROR: check #cores is power of 2|1"
  "4|shape='cartesian', nxtot=0, nytot=4, nztot=4|ERROR: #points in each direction must be >=1 !|1"
  "4|shape='cartesian', nxtot=1, nytot=1, nztot=4|ERROR: nx,ny both 1|1"
  "4|shape='sphere'|ERROR: Unrecognized shape|4"
  "4|shape='yinyang', nxtot=16, nytot=1|ERROR: 2D not compatible with yinyang|4"
)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r np geometry message times <<< "$c"
  d="$scratch/case$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "geometry=$geometry" "timein=nsteps=0"
  run_in "$d" "$np" < /dev/null
  [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$geometry on $np: status $status"
  count=$(grep -cxF -- "$message" "$d/log")
  [ "$count" = "$times" ] || { fail "$geometry on $np: '$message' written $count times"; cat "$d/log"; }
done

finish grid_errors
