#!/usr/bin/env bash
# Tracers in the real programs: a run with tracers creates them, moves and
# counts them every step and writes a tracer file with every frame, alike on
# every layout; the tracer-advection benchmark reports its final position;
# the tracer switches this build cannot serve are refused at start-up.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_small_par "$d/par" "switches=tracers=.true., dimensional_units=.false." "timein=nsteps=3, nwrite=2" \
    "t_init=imode_t='bmB4'" "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." \
    "tracersin=ntracers=300, imode_tra='even', tracers_recstartpos=.true., tracers_strain=.true., trastrain_diagnostics=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "run, np=$np: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "Initializing tracers : even" "  Adjusting #tracers from " "  Initialized " \
    "CHECKING MASS & TRACE ELEMENT CONSERVATION:" "Writing tracers :" || fail "np=$np: start-up lines"
  # The lattice count, kept by every step.
  n=$(grep '^   Adjusting #tracers from ' "$d/log" | awk '{ print $NF }')
  [ -n "$n" ] && [ "$(grep -c "^   Tracer advection: total #tracers = *$n\$" "$d/log")" = 3 ] ||
    fail "np=$np: tracer counts"
  grep -q '^Entrainment above fractional depth 0.500 = ' "$d/log" || fail "np=$np: entrainment line"
  [ "$(grep -c '^ Tracer stretching f_mean, f_max = ' "$d/log")" = 3 ] || fail "np=$np: stretching lines"
  for frame in 00000 00001; do
    [ -f "$d/run_tra$frame" ] || fail "np=$np: no tracer file of frame $frame"
  done
  ls "$d" | grep -q '\.tmp$' && fail "np=$np: a temporary file was left"
done
if [ "${#layouts[@]}" -gt 1 ]; then
  # The header (counts, names, mass) is the same on every layout.
  for np in "${layouts[@]:1}"; do
    cmp -s <(head -c 200 "$scratch/run0/run_tra00000") <(head -c 200 "$scratch/run$np/run_tra00000") ||
      fail "np=$np: tracer file header differs from one process"
  done
fi

# The tracer-advection benchmark: one tracer in the analytic cell flow.
d="$scratch/wqn"; mkdir -p "$d"
write_small_par "$d/par" "switches=tracers=.true., wqn_bm=.true., dimensional_units=.false." "timein=nsteps=2" \
  "tracersin=imode_tra='wqn_bm', tracers_advord=4"
run_in "$d" 0
[ "$status" = 0 ] || { fail "wqn_bm: status $status"; cat "$d/log"; }
[ "$(grep -c '^ FINAL TRACER POSITION + ERROR =' "$d/log")" = 1 ] || fail "wqn_bm: final position line"

# Switches that need parts of the tracer system this build does not have.
stops=(
  "tracersin=basalt_harzburgite=.true.|ERROR: basalt_harzburgite: composition and temperature fields from tracers are not available in this build"
  "tracersin=imode_tra='read'|ERROR: imode_tra='read': reading tracer files is not available in this build"
)
i=0
for c in "${stops[@]}"; do
  IFS='|' read -r setting message <<< "$c"
  d="$scratch/stop$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "switches=tracers=.true." "$setting"
  run_in "$d" 0
  [ "$status" != 0 ] || fail "$setting: status 0"
  [ "$(grep -cxF -- "$message" "$d/log")" = 1 ] || fail "$setting: message not printed once"
done

finish tracers
