#!/usr/bin/env bash
# Initial fields of the real programs: the benchmark field announces itself
# and its rescaling; the conductive profile gives the analytic wall heat
# flux in a box and in a spherical patch; noise gives the same field on
# every process layout; keywords that cannot run end the run at start-up;
# composition fields without tracers give buoyancy.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); else echo "no MPI program: one-process runs only"; fi
nondim=("switches=dimensional_units=.false." "boundaries=topt_val=0.0, bott_val=1.0" "timein=nsteps=0")

# Column c of the first data row of the time series.
col() { awk -v c="$2" 'NR == 2 { print $c }' "$1"; }
# |a - b| <= tol * max(1, |b|)
close_to() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; if (m < 1) m = 1; exit !(d <= t * m) }'; }

for np in "${layouts[@]}"; do
  d="$scratch/bm$np"; mkdir -p "$d"
  write_small_par "$d/par" "${nondim[@]}" "t_init=imode_t='bmB4'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || fail "bmB4, np=$np: status $status"
  in_order "$d/log" " Initializing temperature: bmB4          " "     ****** adjusting T range: 1.00000" ||
    fail "bmB4, np=$np: lines"
  [ "$(grep -c "Initializing temperature" "$d/log")" = 1 ] || fail "bmB4, np=$np: announced more than once"
done

# Conductive profile: Nusselt numbers 1 in a box; b/(r_surf r_top) and
# b/(r_cmb r_bottom) in a spherical patch (cell-centre radii of the top and
# bottom layers, b = r_cmb r_surf / (r_surf - r_cmb)); the patch is too small
# to coarsen, so its flow comes from the single-grid solve.
for np in "${layouts[@]}"; do
  d="$scratch/cond$np"; mkdir -p "$d"
  write_small_par "$d/par" "${nondim[@]}" "t_init=imode_t='conductive'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || fail "conductive box, np=$np: status $status"
  for c in 3 4 15 16; do
    close_to "$(col "$d/run_time.dat" $c)" 1 1e-7 || fail "conductive box, np=$np: column $c is $(col "$d/run_time.dat" $c)"
  done
  d="$scratch/sph$np"; mkdir -p "$d"
  write_par "$d/par" "geometry=shape='spherical', nxtot=4, nytot=4, nztot=8, aspect_ratio=0.8,0.8, r_cmb=1.19" \
    "ioin=output_file_stem='run'" "${nondim[@]}" "t_init=imode_t='conductive'" \
    "switches=multig_solve=.false."
  run_in "$d" "$np"
  [ "$status" = 0 ] || fail "conductive shell, np=$np: status $status"
  top=$(awk 'BEGIN { rc = 1.19; rs = 2.19; b = rc * rs / (rs - rc); printf "%.12g", b / (rs * (rs - 1 / 16)) }')
  bot=$(awk 'BEGIN { rc = 1.19; rs = 2.19; b = rc * rs / (rs - rc); printf "%.12g", b / (rc * (rc + 1 / 16)) }')
  close_to "$(col "$d/run_time.dat" 3)" "$top" 1e-6 || fail "shell, np=$np: F_top $(col "$d/run_time.dat" 3), want $top"
  close_to "$(col "$d/run_time.dat" 4)" "$bot" 1e-6 || fail "shell, np=$np: F_bot $(col "$d/run_time.dat" 4), want $bot"
done

# Noise: the temperature extremes and mean agree on every layout.
for np in "${layouts[@]}"; do
  d="$scratch/noise$np"; mkdir -p "$d"
  write_small_par "$d/par" "${nondim[@]}" "t_init=imode_t='cells', amp_t=0.3"
  run_in "$d" "$np"
  [ "$status" = 0 ] || fail "noise, np=$np: status $status"
  [ "$np" = 0 ] && continue
  for c in 5 7; do
    [ "$(col "$d/run_time.dat" $c)" = "$(col "$scratch/noise0/run_time.dat" $c)" ] || fail "noise, np=$np: column $c differs"
  done
  close_to "$(col "$d/run_time.dat" 6)" "$(col "$scratch/noise0/run_time.dat" 6)" 1e-7 || fail "noise, np=$np: mean differs"
done

# Keywords that cannot run end the run at start-up, before the time series.
stops=(
  "t_init=imode_t='nonsense'|Temperature init mode not recognised"
  "t_init=imode_t='lm=1x'|ERROR: imode_t='lm=1x': degree and order must be one digit each, with the order not above the degree"
  "t_init=imode_t='degree2'|ERROR: imode_t='degree2': the pattern needs colatitude and longitude, which only spherical domains have"
  "t_init=imode_t='plategen'|ERROR: imode_t='plategen': the plate ages need a spreading velocity; v_spread is 0"
)
# Every process checks alike; the unknown keyword is printed by each.
for np in "${layouts[@]}"; do
  i=0
  for c in "${stops[@]}"; do
    IFS='|' read -r setting message <<< "$c"
    [ "$np" != 0 ] && [ "$i" != 0 ] && continue
    d="$scratch/stop$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "${nondim[@]}" "$setting"
    run_in "$d" "$np"
    [ "$status" = 1 ] || fail "$setting, np=$np: status $status"
    want=1
    [ "$message" = "Temperature init mode not recognised" ] && [ "$np" != 0 ] && want=$np
    [ "$(grep -cxF -- "$message" "$d/log")" = "$want" ] || fail "$setting, np=$np: message not printed $want time(s)"
    [ -e "$d/run_time.dat" ] && fail "$setting, np=$np: a time series was started"
  done
done

# Composition fields without tracers: a dense sphere of composition in a
# conductive, motionless temperature field drives flow only when the
# composition has buoyancy (ra_comp), on every layout; an unknown keyword
# stops every process at start-up.
for c in "0|0.0|0" "0|2e4|1" "${layouts[-1]}|2e4|1"; do
  IFS='|' read -r np rc moving <<< "$c"
  d="$scratch/comp$np$rc"; mkdir -p "$d"
  write_small_par "$d/par" "${nondim[@]}" "switches=composition=.true., dimensional_units=.false." \
    "t_init=imode_t='conductive'" "compin=imode_comp='sphere', zcomp=0.5, dzcomp=0.3, ra_comp=$rc"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "composition $rc, np=$np: status $status"; tail -20 "$d/log"; continue; }
  grep -q '^ *comp: sphere' "$d/log" || fail "composition $rc, np=$np: no initialisation line"
  vmax=$(awk '/^ *vel : min =/ { print $NF; exit }' "$d/log")
  awk -v v="$vmax" -v m="$moving" 'BEGIN { exit !((m == 1) == (v + 0 > 1)) }' ||
    fail "composition $rc, np=$np: largest velocity $vmax"
done
d="$scratch/compbad"; mkdir -p "$d"
write_small_par "$d/par" "${nondim[@]}" "switches=composition=.true., dimensional_units=.false." \
  "compin=imode_comp='marble'"
run_in "$d" "${layouts[-1]}"
refused "$d" "composition keyword" "Comp init mode not recognised" "$([ "${layouts[-1]}" = 0 ] && echo 1 || echo 4)"

finish initial_fields
