#!/usr/bin/env bash
# Processes that read different parameters (a file edited while the job
# starts, or different files) must all stop with one message naming the
# file, never hang or run with different grids. Four processes; process 0
# reads "par", the other three the file named in the table.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if ! mpi_available; then
  echo "no MPI build: skipped"
  exit 0
fi

# case | settings of the other processes' file | expected status (fail/ok) | text
cases=(
  "other grid|geometry=nxtot=32|fail|ERROR: the processes read different parameters from parameter file par"
  "other step count|timein=nsteps=3|fail|ERROR: the processes read different parameters from parameter file par"
  "bad key in one file|timein=nstepz=3|fail|unknown key nstepz (parameter file other)"
  "same contents|timein=nsteps=0|ok|"
)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r label other want text <<< "$c"
  d="$scratch/case$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "timein=nsteps=0"
  write_small_par "$d/other" "timein=nsteps=0" "$other"
  (cd "$d" && timeout "$run_limit" $MPIRUN -np 1 "$ORVANE" par : -np 3 "$ORVANE" other) > "$d/log" 2>&1 < /dev/null
  status=$?
  if [ "$want" = ok ]; then
    [ "$status" = 0 ] || { fail "$label: status $status"; cat "$d/log"; }
  else
    refused "$d" "$label" "$text"
  fi
done

finish fault_param_mismatch
