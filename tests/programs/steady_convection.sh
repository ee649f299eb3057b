#!/usr/bin/env bash
# The shipped example, run as it stands (32 x 32 cells, Rayleigh number 1e4,
# constant viscosity, to model time 0.35): it reaches the steady state (top
# Nusselt number changing by less than 1e-4 per 0.01 of model time) and its
# top Nusselt number and rms velocity lie within 3 % of the published steady
# values 4.884409 and 42.864947. Runs on the single-process program.
# Then the example again, stopped after half the steps of that run and
# continued (try_continue) from the frame it wrote at its stop, on two MPI
# processes when the MPI program is built: the continued run ends at the
# same step with the same final top Nusselt number and rms velocity, to the
# single-precision rounding of the temperature it read back.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

np=0
np_continued=0
if mpi_available; then np_continued=2; else echo "no MPI program: the continued run stays on one process"; fi
d="$scratch/example"; mkdir -p "$d"
cp "$ORVANE_SOURCE/examples/convection_2d.par" "$d/par"
run_in "$d" "$np"
if [ "$status" != 0 ]; then
  fail "example: status $status"; tail -20 "$d/log"
  finish steady_convection
fi
summary="$(bash "$ORVANE_SOURCE/scripts/steady-state.sh" "$d/convection_2d_time.dat")" ||
  fail "not steady at the end of the run: $summary"
echo "step, time, Nu_top, Vrms, change of Nu_top per 0.01: $summary"
read -r steps _time nu vrms _change <<< "$summary"
awk -v nu="$nu" -v v="$vrms" 'function abs(x) { return x < 0 ? -x : x }
  BEGIN { exit !(abs(nu / 4.884409 - 1) < 0.03 && abs(v / 42.864947 - 1) < 0.03) }' ||
  fail "Nu $nu or Vrms $vrms more than 3 % from 4.884409 and 42.864947"
grep -qF "because required model time has been reached" "$d/log" || fail "run did not end by its model time"

# Stopped after half the steps, with a frame at that step (a run that ends
# by its step count writes one only when it is due by nwrite or dt_write;
# dt_write, far above the step, does not bind the step length).
c="$scratch/continued"; mkdir -p "$c"
half=$((steps / 2))
sed -e "s/^\( *nsteps *= *\)[0-9]*/\1$half/" -e "s/^\( *nwrite *= *\)[0-9]*/\1$half/" \
    -e "s/^\( *dt_write *= *\).*/\11.0/" "$ORVANE_SOURCE/examples/convection_2d.par" > "$c/par"
[ "$(grep -cE "^ *(nsteps|nwrite) = $half\$|^ *dt_write = 1.0\$" "$c/par")" = 3 ] ||
  fail "could not set nsteps, nwrite and dt_write in $c/par"
run_in "$c" "$np"
[ "$status" = 0 ] || { fail "first half: status $status"; tail -20 "$c/log"; }
grep -qF "because required number of steps has been reached" "$c/log" || fail "first half did not end by its steps"
cp "$ORVANE_SOURCE/examples/convection_2d.par" "$c/par"
sed -i -e "s/^&switches\$/&\n  try_continue = .true./" "$c/par"
run_in "$c" "$np_continued"
[ "$status" = 0 ] || { fail "continued run: status $status"; tail -20 "$c/log"; }
in_order "$c/log" "    found - frame number" "Starting step, time, botT :" \
  "because required model time has been reached" || fail "continued run: console sequence"
grep -qE "^ ?Starting step, time, botT : +$half " "$c/log" || fail "continued run does not start at step $half"
# The time series runs on from the stop, one row per step.
[ "$(tail -n +2 "$c/convection_2d_time.dat" | awk '$1 != NR - 1 { print "row " NR ": step " $1; exit 1 }')" = "" ] ||
  fail "continued time series does not run on step by step"
summary_c="$(bash "$ORVANE_SOURCE/scripts/steady-state.sh" "$c/convection_2d_time.dat")" ||
  fail "continued run not steady: $summary_c"
echo "continued on $np_continued process(es) from step $half: $summary_c"
read -r steps_c _time_c nu_c vrms_c _change_c <<< "$summary_c"
[ "$steps_c" = "$steps" ] || fail "continued run ends at step $steps_c, the uninterrupted one at $steps"
awk -v a="$nu" -v b="$nu_c" -v va="$vrms" -v vb="$vrms_c" 'function abs(x) { return x < 0 ? -x : x }
  BEGIN { exit !(abs(a - b) <= 1e-6 * abs(a) && abs(va - vb) <= 1e-6 * abs(va)) }' ||
  fail "continued run: Nu $nu_c, Vrms $vrms_c against $nu, $vrms of the uninterrupted run"
finish steady_convection
