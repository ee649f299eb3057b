#!/usr/bin/env bash
# Installs what is missing, builds Orvane and runs the default example.
# Usage: scripts/run-example.sh [parameter file]   (default: examples/convection_2d.par)
# NP=4 runs the MPI program on 4 processes instead of the single-process one.
# The run happens in build/run/<name of the parameter file>/ in the source tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
par="$(realpath "${1:-$root/examples/convection_2d.par}")"

# SANITIZE=1 builds in build-asan/ with the address and undefined-behaviour
# sanitizers and runs there.
build="$root/build"
opts=()
if [ -n "${SANITIZE:-}" ]; then
  build="$root/build-asan"
  opts=(-DORVANE_SANITIZE=ON)
  export ASAN_OPTIONS="allocator_may_return_null=1:max_allocation_size_mb=2048:fast_unwind_on_malloc=0"
  export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1"
fi

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" "${opts[@]}"

rundir="$build/run/$(basename "$par")"
mkdir -p "$rundir"
cp "$par" "$rundir/par"
cd "$rundir"
echo "Running in $rundir"
if [ -n "${NP:-}" ]; then
  mpirun --oversubscribe --allow-run-as-root -np "$NP" "$build/orvane" par
else
  "$build/orvane_serial" par
fi
