#!/usr/bin/env bash
# The shipped example, run as it stands (32 x 32 cells, Rayleigh number 1e4,
# constant viscosity, to model time 0.35): it reaches the steady state (top
# Nusselt number changing by less than 1e-4 per 0.01 of model time) and its
# top Nusselt number and rms velocity lie within 3 % of the published steady
# values 4.884409 and 42.864947. Runs on one MPI process when the MPI program
# is built (the faster program here), else on the single-process one.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

np=0
if mpi_available; then np=1; fi
d="$scratch/example"; mkdir -p "$d"
cp "$ORVANE_SOURCE/examples/convection_2d.par" "$d/par"
run_in "$d" "$np"
if [ "$status" != 0 ]; then
  fail "example: status $status"; tail -20 "$d/log"
else
  summary="$(bash "$ORVANE_SOURCE/scripts/steady-state.sh" "$d/convection_2d_time.dat")" ||
    fail "not steady at the end of the run: $summary"
  echo "step, time, Nu_top, Vrms, change of Nu_top per 0.01: $summary"
  read -r _step _time nu vrms _change <<< "$summary"
  awk -v nu="$nu" -v v="$vrms" 'function abs(x) { return x < 0 ? -x : x }
    BEGIN { exit !(abs(nu / 4.884409 - 1) < 0.03 && abs(v / 42.864947 - 1) < 0.03) }' ||
    fail "Nu $nu or Vrms $vrms more than 3 % from 4.884409 and 42.864947"
  grep -qF "because required model time has been reached" "$d/log" || fail "run did not end by its model time"
fi
finish steady_convection
