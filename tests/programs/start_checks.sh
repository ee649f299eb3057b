#!/usr/bin/env bash
# The option checks of the start-up in the real programs: the unit banner
# and the boundary summary for a few keyword combinations, and refusals of
# bad combinations, which must end the run with their message and a
# non-zero status on one and on four processes without a hang.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); else echo "no MPI program: one-process runs only"; fi

# Summaries: settings | lines that must stand in the log, in this order.
summaries=(
  "|********** DIMENSIONAL units|     x boundaries: periodic & periodic|     Top boundary: free slip|  Bottom boundary: free slip"
  "boundaries=x_bc='rr', topv_mode='rigid'|     x boundaries: reflecting & reflecting|     Top boundary: rigid"
  "switches=dimensional_units=.false.|********** NON-dimensional units"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${summaries[@]}"; do
    IFS='|' read -r -a parts <<< "$c"
    d="$scratch/summary$np.$i"; mkdir -p "$d"; i=$((i + 1))
    if [ -n "${parts[0]}" ]; then write_small_par "$d/par" "timein=nsteps=0" "${parts[0]}"
    else write_small_par "$d/par" "timein=nsteps=0"; fi
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "summary '${parts[0]}', np=$np: status $status"; cat "$d/log"; continue; }
    in_order "$d/log" "${parts[@]:1}" || fail "summary '${parts[0]}', np=$np"
  done
done

# Refusals: setting | exact message line.
refusals=(
  "boundaries=x_bc='wr'| ERROR: none or both x sides must be permeable"
  "refstate=nradiogenic=7| ERROR: too many radiogenic isotopes"
  "refstate=drho_surf=1.0| ERROR: set drho_surf & drho_cmb to sensible dimensional values"
  "boundaries=botv_mode='sticky'| ERROR: botV_mode not recognized:sticky           set to rigid, free-slip, or moving"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${refusals[@]}"; do
    IFS='|' read -r setting message <<< "$c"
    d="$scratch/refusal$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "$setting"
    run_in "$d" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$setting, np=$np: status $status"
    grep -qxF -- "$message" "$d/log" || { fail "$setting, np=$np: no line '$message'"; cat "$d/log"; }
    [ -e "$d/run_time.dat" ] && fail "$setting, np=$np: a time series was started"
  done
done

finish start_checks
