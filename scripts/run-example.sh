#!/usr/bin/env bash
# Installs what is missing, builds Orvane and runs the default example.
# Usage: scripts/run-example.sh [parameter file]   (default: examples/convection_2d.par)
# NP=4 runs the MPI program on 4 processes instead of the single-process one.
# The run happens in build/run/<name of the parameter file>/ in the source tree.
# At the end it prints the final top Nusselt number and rms velocity, whether
# the top Nusselt number has settled (changing by less than 1e-4 per 0.01 of
# model time), where the files are, and the newest image to open, if any.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
given="${1:-$root/examples/convection_2d.par}"
# The file first: nothing is installed, built or made for a name that is not there.
if [ ! -f "$given" ] || [ ! -r "$given" ]; then
  echo "ERROR: parameter file $given is not a readable file: nothing was installed, built or run" >&2
  exit 1
fi
par="$(realpath "$given")"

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
# The programs only: no tests and no benchmarks.
bash "$root/scripts/build.sh" "$build" -DORVANE_TESTS=OFF -DORVANE_BENCHES=OFF "${opts[@]}"

rundir="$build/run/$(basename "$par")"
mkdir -p "$rundir"
cp "$par" "$rundir/par"
cd "$rundir"
echo "Running in $rundir"
# Files written from now on are this run's: its parameter echo names its stem.
started="$(mktemp)"
trap 'rm -f "$started"' EXIT
if [ -n "${NP:-}" ]; then
  # A process that waits for a message yields its core instead of spinning
  # on it: on a machine shared with other work a run then takes seconds, not
  # many minutes.
  export OMPI_MCA_mpi_yield_when_idle="${OMPI_MCA_mpi_yield_when_idle:-1}"
  mpirun --oversubscribe --allow-run-as-root --bind-to none -np "$NP" "$build/orvane" par
else
  "$build/orvane_serial" par
fi

# The output stem as the run read it, from its parameter echo
# "<stem>_parameters.dat" (written in one spelling, whatever spelling the
# parameter file used): the newest echo that this run wrote.
echo_file="$(find "$rundir" -name '*_parameters.dat' -newer "$started" -printf '%T@ %p\n' | sort -n | tail -n 1 |
  cut -d' ' -f2-)"
stem=""
if [ -n "$echo_file" ]; then
  stem="$(sed -n "s/^ *OUTPUT_FILE_STEM *= *[\"']\([^\"']*\)[\"'].*/\1/Ip" "$echo_file" | head -n 1 | sed 's/ *$//')"
fi
echo
summary=""
steady=0
if [ -z "$stem" ]; then
  echo "No parameter echo of this run was found: no summary."
elif summary="$(bash "$root/scripts/steady-state.sh" "${stem}_time.dat")"; then steady=1; fi
if [ -n "$summary" ]; then
  read -r step time nu vrms change <<< "$summary"
  echo "Final state (step $step, model time $time):"
  echo "  top Nusselt number      Nu   = $nu"
  echo "  root-mean-square speed  Vrms = $vrms"
  if [ "$steady" = 1 ]; then
    echo "  steady: Nu_top changed by $change over the last 0.01 of model time"
  else
    echo "  NOT steady yet: Nu_top changed by $change over the last 0.01 of model time"
  fi
fi
echo "Files in $rundir:"
ls -1 "$rundir" | grep -v '^par$' | sed 's/^/  /'
image="$(ls -1t "$rundir"/*.png "$rundir"/*.ppm 2>/dev/null | head -n 1 || true)"
if [ -n "$image" ]; then
  echo "Open the image $image"
else
  echo "No image files were written."
fi
