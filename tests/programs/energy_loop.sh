#!/usr/bin/env bash
# The energy equation in the time loop of the real programs: every step
# reports a positive step with finite time-step fractions and Courant
# numbers, the model time advances in the time series alike on every layout;
# an unknown advection scheme stops the run on its first step, and the
# energy switches this build cannot serve stop it at start-up.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=3, nwrite=10"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "run, np=$np: status $status"; cat "$d/log"; continue; }
  [ "$(grep -c '^   Timestep fraction, diff & adv = ' "$d/log")" = 3 ] || fail "np=$np: fraction lines"
  [ "$(grep -c '^      Courant number, diff & adv = ' "$d/log")" = 3 ] || fail "np=$np: Courant lines"
  grep -E 'Timestep fraction|Courant number' "$d/log" | awk -F'= ' '{ n = split($2, v, " ");
      if (n != 2) exit 1; for (i = 1; i <= 2; i++) if (v[i] !~ /^-?[0-9]+\.[0-9]+$/ || v[i] + 0 > 1) exit 1 }' ||
    fail "np=$np: fractions not finite numbers in [0, 1]"
  grep '^\*\*\*\*\*\*\*\*dt =' "$d/log" | awk '{ if (!($3 + 0 > 0)) exit 1 }' || fail "np=$np: step not positive"
  tail -n +2 "$d/run_time.dat" | awk 'NR > 1 && !($2 > prev) { exit 1 } { prev = $2 }' ||
    fail "np=$np: model time does not advance"
done
if [ "${#layouts[@]}" = 2 ]; then
  cmp -s "$scratch/run0/run_time.dat" "$scratch/run4/run_time.dat" || fail "time series differs between layouts"
fi

d="$scratch/scheme"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=1, advection_scheme='mpdata'"
run_in "$d" 0
[ "$status" != 0 ] && [ "$status" != 124 ] || fail "unknown scheme: status $status"
grep -qxF "Unrecognised advection scheme mpdata         " "$d/log" || fail "unknown scheme: message"

stops=(
  "timein=diffusion_implicit=.true.|ERROR: diffusion_implicit: implicit conduction (its multigrid and direct solves) is not available in this build"
)
for c in "${stops[@]}"; do
  IFS='|' read -r setting message <<< "$c"
  d="$scratch/stop"; rm -rf "$d"; mkdir -p "$d"
  write_small_par "$d/par" "$setting"
  run_in "$d" 0
  [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$setting: status $status"
  [ "$(grep -cxF -- "$message" "$d/log")" = 1 ] || fail "$setting: message"
done

finish energy_loop
