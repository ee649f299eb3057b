#!/usr/bin/env bash
# A grid too large for the memory the run may use ends through the fatal
# path with "cannot allocate" and what was being allocated, on one and on
# four processes, instead of an uncaught exception. The address space of
# each process is limited to 3 GiB for the test.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# geometry settings | text of the message line. On four processes only the
# 2-D grid: there a quarter of the 3-D one fits the grid records and takes
# minutes to fill before the fields fail.
cases=(
  "nxtot=32768, nytot=1, nztot=32768|ERROR: cannot allocate the grid record of the finest level (setup_virtual_grid): an array of "
  "nxtot=1024, nytot=1024, nztot=1024|ERROR: cannot allocate the grid record of the finest level (setup_virtual_grid): an array of "
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r geometry text <<< "$c"
    [ "$np" != 0 ] && [ "$i" -ge 1 ] && break
    d="$scratch/case$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "timein=nsteps=0" "geometry=$geometry"
    # The address sanitizer reserves far more address space than any limit;
    # there the test environment caps single allocations instead.
    if [ -n "${ORVANE_SANITIZED:-}" ]; then
      (run_in "$d" "$np" < /dev/null; exit $status)
    else
      (ulimit -v 3145728; run_in "$d" "$np" < /dev/null; exit $status)
    fi
    status=$?
    refused "$d" "$geometry, np=$np" "$text"
    grep -q "bad_alloc\|terminate called" "$d/log" && fail "$geometry, np=$np: an uncaught exception"
  done
done

finish fault_alloc
