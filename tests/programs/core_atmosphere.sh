#!/usr/bin/env bash
# The core and surface models in the time loop of the real programs: with
# core_cooling and the simple model the CMB temperature of the time series
# drops by the sum of dt F_bot / core_heatcap over its rows, alike on every
# layout and with implicit conduction; an unknown core model stops the run
# at start-up; the atmosphere sets the surface temperature and adds its ten
# columns; a stratified core writes its state at every frame and a
# continued run reads it back.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

nondim=("switches=dimensional_units=.false." "t_init=imode_t='bmB4'" "boundaries=topt_val=0.0, bott_val=1.0")

# check_core_drop FILE HEATCAP : Tcmb (column 30) of the first row minus that
# of the last equals the sum over the later rows of dt F_bot / HEATCAP, to
# the rounding of the written values.
check_core_drop() {
  awk -v c="$2" 'NR == 2 { t = $2; first = $30 }
    NR > 2 { sum += ($2 - t) * $4 / c; t = $2; last = $30; rows++ }
    END { drop = first - last; d = drop - sum; if (d < 0) d = -d
          if (rows < 2 || !(drop > 0) || d > 2e-7 + 1e-5 * drop) { print "drop", drop, "sum", sum; exit 1 } }' "$1"
}

for np in "${layouts[@]}"; do
  d="$scratch/simple$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=4, nwrite=10" "${nondim[@]}" "refstate=core_cooling=.true., core_heatcap=5.0"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "simple core, np=$np: status $status"; cat "$d/log"; continue; }
  [ "$(grep -c '^   Core cooling - calculating dTdot_df:' "$d/log")" = 1 ] || fail "simple core, np=$np: start-up trial"
  [ "$(grep -c '^     Core evo: ' "$d/log")" = 4 ] || fail "simple core, np=$np: core lines"
  grep '^     Core evo: ' "$d/log" | grep -q ' 0.0 km,    0.0 MW/K$' || fail "simple core, np=$np: core line ending"
  check_core_drop "$d/run_time.dat" 5.0 || fail "simple core, np=$np: Tcmb drop is not the sum of dt F_bot / heatcap"
done
if [ "${#layouts[@]}" = 2 ]; then
  cmp -s "$scratch/simple0/run_time.dat" "$scratch/simple4/run_time.dat" || fail "core time series differs between layouts"
fi

# Implicit conduction couples the bottom wall to the core; the core step
# then owns the CMB temperature again.
d="$scratch/implicit"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=3, nwrite=10, diffusion_implicit=.true., alpha_diff=3.0" "${nondim[@]}" \
  "refstate=core_cooling=.true., core_heatcap=5.0"
run_in "$d" 0
[ "$status" = 0 ] || { fail "implicit core: status $status"; cat "$d/log"; }
[ "$(grep -c 'Implicit CMB cooling- changing Tcmb to:' "$d/log")" -ge 3 ] || fail "implicit core: coupling lines"
[ "$(grep -c 'Using previous botT_val' "$d/log")" = 3 ] || fail "implicit core: the core step does not take Tcmb back"
check_core_drop "$d/run_time.dat" 5.0 || fail "implicit core: Tcmb drop is not the sum of dt F_bot / heatcap"

d="$scratch/unknown"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=2" "${nondim[@]}" "refstate=core_cooling=.true., core_model='Simple'"
run_in "$d" 0
refused "$d" "core_model Simple" "ERROR: unrecognised core_model"
grep -q 'Time step :' "$d/log" && fail "core_model Simple: the run reached the time loop"

# The atmosphere without tracers: no outgassing, the climate follows the
# star; the surface temperature of every later row is the model's.
d="$scratch/atmosphere"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=2, nwrite=10" "${nondim[@]}" "switches=atmosphere=.true."
run_in "$d" 0
[ "$status" = 0 ] || { fail "atmosphere: status $status"; cat "$d/log"; }
[ "$(grep -c '^     Surface evo: ' "$d/log")" = 2 ] || fail "atmosphere: surface lines"
grep -q '^     albedo: 1.700E-01 $' "$d/log" || fail "atmosphere: albedo of an empty atmosphere"
head -1 "$d/run_time.dat" | grep -q ' Tcmb  erupta_total  outgassed_water  Psurf ' || fail "atmosphere: header"
tail -n +2 "$d/run_time.dat" | awk 'NF != 40 { exit 1 }' || fail "atmosphere: rows without 40 columns"
paste <(grep '^     Surface evo: ' "$d/log" | awk '{ print $(NF - 1) }') <(tail -n +3 "$d/run_time.dat" | awk '{ print $29 * 2500 }') |
  awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > 0.05 || $2 < 300) exit 1 }' || fail "atmosphere: Tsurf is not the surface model's"

# A stratified core over the Buffett-type model: its state at every frame,
# three more columns, and a continued run that reads the state back.
d="$scratch/stratified"; mkdir -p "$d"
strat="refstate=core_cooling=.true., core_model='buffett', core_stratified=.true., core_nsmax=50, core_nsub_time=10"
write_small_par "$d/par" "timein=nsteps=2, nwrite=1" "${nondim[@]}" "$strat"
run_in "$d" 0
[ "$status" = 0 ] || { fail "stratified: status $status"; cat "$d/log"; }
[ "$(wc -l < "$d/run_stratified.dat")" = 51 ] || fail "stratified: state file length"
grep -Eq '^( +-?[0-9]\.[0-9]{7}E[-+][0-9]{2}){4}$' <(head -1 "$d/run_stratified.dat") || fail "stratified: first record"
tail -n +2 "$d/run_time.dat" | awk 'NF != 33 { exit 1 }' || fail "stratified: rows without 33 columns"
[ "$(tail -1 "$d/run_time.dat" | awk '{ print $31 }')" = "$(head -1 "$d/run_stratified.dat" | awk '{ print $2 }')" ] ||
  fail "stratified: s_core of the last row and of the state file differ"
write_small_par "$d/par" "timein=nsteps=3, nwrite=1" "${nondim[@]}" "$strat" "switches=try_continue=.true."
run_in "$d" 0
[ "$status" = 0 ] || { fail "stratified continued: status $status"; cat "$d/log"; }
grep -q 'Temperature at the center of the Earth=' "$d/log" && fail "stratified continued: the layer was built afresh"
[ "$(tail -1 "$d/run_time.dat" | awk '{ print $1 }')" = 3 ] || fail "stratified continued: no row for step 3"
rm -f "$d/run_stratified.dat"
write_small_par "$d/par" "timein=nsteps=4, nwrite=1" "${nondim[@]}" "$strat" "switches=try_continue=.true."
run_in "$d" 0
refused "$d" "stratified without its state file" "run_stratified.dat"

finish core_atmosphere
