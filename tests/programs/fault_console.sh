#!/usr/bin/env bash
# Console output that cannot be written is never lost silently: the run ends
# with a non-zero status and says so on standard error. A closed standard
# output must not let a file of the run take its descriptor. One process:
# under mpirun the console belongs to mpirun, which forwards the output.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# case | how standard output is set | text on standard error
cases=(
  "full device|full|ERROR: the console output of this run was lost (standard output: a write failed: No space left on device)"
  "closed|closed|ERROR: the console output of this run was lost (standard output: it was closed)"
)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r label how text <<< "$c"
  d="$scratch/case$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "timein=nsteps=2"
  case "$how" in
    full) (cd "$d" && timeout "$run_limit" "$ORVANE_SERIAL" par > /dev/full 2> log < /dev/null) ;;
    closed) (cd "$d" && timeout "$run_limit" "$ORVANE_SERIAL" par >&- 2> log < /dev/null) ;;
  esac
  status=$?
  refused "$d" "$label" "$text" 1
  # The files of the run hold only their own content.
  [ "$(head -c 5 "$d/run_time.dat")" = istep ] || fail "$label: the time series does not start with its header"
  grep -q "Trelk is alive" "$d"/run* && fail "$label: console lines went into a file of the run"
done

finish fault_console
