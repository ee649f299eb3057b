#!/usr/bin/env bash
# Melting in the real programs: melting and freezing every step (below).
# Felsic-source tracking classifies the cells
# every step and every process writes its point file with every frame, one
# line of five values per cell; without the folder for the point files the
# run ends with an error naming the file.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

ttg=("switches=tracers=.true., dimensional_units=.true., total_pressure=.true." "timein=nsteps=3, nwrite=2"
     "melt=trackttgsource=.true."
     "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true., traceelement_water=.true.")
for np in "${layouts[@]}"; do
  d="$scratch/ttg$np"; mkdir -p "$d/+hdf5"
  write_small_par "$d/par" "${ttg[@]}"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "ttg, np=$np: status $status"; cat "$d/log"; continue; }
  nproc=$np; [ "$np" = 0 ] && nproc=1
  for frame in 00000 00001; do
    files=("$d"/+hdf5/TTG_points_core*time$frame)
    [ "${#files[@]}" = "$nproc" ] || fail "ttg, np=$np: ${#files[@]} point files of frame $frame"
    [ "$(cat "${files[@]}" | awk 'NF != 5 { bad = 1 } END { print (bad ? -1 : NR) }')" = 256 ] ||
      fail "ttg, np=$np: point lines of frame $frame"
  done
  [ -f "$d/+hdf5/TTG_points_core00000time00000" ] || fail "ttg, np=$np: name of the point file"
done
d="$scratch/ttg_nodir"; mkdir -p "$d"
write_small_par "$d/par" "${ttg[@]}"
run_in "$d" 0
[ "$status" != 0 ] && grep -q "+hdf5/TTG_points_core00000time00000" "$d/log" || fail "ttg without +hdf5: status $status"

# A run with melting: 100 steps of a 2-D box on one process (10 on four,
# which are slow on a loaded machine) in which mantle above its solidus
# melts and melt below it freezes, starting from the initial melt
# distribution. The tracer mass changes only by the molten remainders below
# 1e-7 ideal masses that freezing drops (far below 1e-3 per cent), the
# melt reaches the fields, and the time series carries the eruption columns
# (zero: this run neither erupts nor intrudes).
melting="switches=tracers=.true., melting=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|refstate=ra0=1.0e4, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|viscosity=ietalaw=0|t_init=imode_t='bmB4'|melt=solidus_function='linear', tsol0=0.3, dtsol_dz=0.3, latent_heat=0.5"
IFS='|' read -r -a melting <<< "$melting"
for np in "${layouts[@]}"; do
  d="$scratch/melt$np"; mkdir -p "$d"
  steps=100; [ "$np" = 0 ] || steps=10
  write_small_par "$d/par" "${melting[@]}" "timein=nsteps=$steps, nwrite=1000" \
    "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "melting, np=$np: status $status"; tail -30 "$d/log"; continue; }
  in_order "$d/log" "Establishing initial melt distribution - starting completely SOLID" "  --------ITERATION " \
    "  Max  T change:" "**********************Time step :" "TraMeltErupt - cell-averaging" \
    " Eruption ht flux: LatHt=   0.000; cooling=   0.000; total=   0.000" || fail "melting, np=$np: lines"
  [ "$(grep -c '^TraMeltErupt - cell-averaging' "$d/log")" = "$steps" ] || fail "melting, np=$np: steps"
  grep '^  molten basalt : min =' "$d/log" | tail -1 | awk '{ exit !($NF > 0.1) }' || fail "melting, np=$np: no melt"
  [ "$(grep -cF -- "total tracer mass :" "$d/log")" = "$steps" ] &&
    grep -F -- "total tracer mass :" "$d/log" | awk '{ v = $NF + 0; if (v > 1e-3 || -v > 1e-3) exit 1 }' ||
    fail "melting, np=$np: tracer mass"
  awk 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "erupt_rate" || $i == "erupta" || $i == "erupt_heatflux") k[++n] = i
                 if (n != 3) exit 1; next }
       { for (j = 1; j <= 3; j++) if ($k[j] + 0 != 0) exit 1; rows++ }
       END { if (rows < 1) exit 1 }' "$d/run_time.dat" || fail "melting, np=$np: eruption columns"
done

# Eruption and intrusion (a higher solidus, so that the crust stays thin in
# the small box): 100 steps on one process and on four keep the total tracer
# mass to rounding and the molten remainders below 1e-7 ideal masses that
# freezing drops (one such remainder is 5e-9 per cent of the 2000 tracers;
# a lost transport tracer of 1e-3 ideal masses would be 5e-5 per cent), and
# the time series shows the erupted mass.
for np in "${layouts[@]}"; do
  d="$scratch/erupt$np"; mkdir -p "$d"
  write_small_par "$d/par" "${melting[@]/tsol0=0.3/tsol0=0.7}" "timein=nsteps=100, nwrite=1000" \
    "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true." \
    "melt=eruption=.true., intrusion=.true., erupt_fraction=0.1, intrude_fraction=0.1"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "eruption, np=$np: status $status"; tail -30 "$d/log"; continue; }
  [ "$(grep -c '^TraMeltErupt - cell-averaging' "$d/log")" = 100 ] || fail "eruption, np=$np: steps"
  grep -q "erupting/intruding transport tracers" "$d/log" || fail "eruption, np=$np: no transport tracers"
  [ "$(grep -cF -- "total tracer mass :" "$d/log")" = 100 ] &&
    grep -F -- "total tracer mass :" "$d/log" | awk '{ v = $NF + 0; if (v > 1e-7 || -v > 1e-7) exit 1 }' ||
    fail "eruption, np=$np: tracer mass"
  awk 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "erupta") k = i; next } END { exit !(k && $k + 0 > 0) }' \
    "$d/run_time.dat" || fail "eruption, np=$np: no erupted mass in the time series"
done

# A continued erupting run carries the erupted total on: 30 steps (the
# eruptions begin after step 20), then on to step 40 from the frame of step
# 30, whose files hold the total. The first continued row adds its step's
# eruption to that total instead of starting again from nothing.
d="$scratch/erupt_cont"; mkdir -p "$d"
erupt_cont=("${melting[@]/tsol0=0.3/tsol0=0.7}" "ioin=tra_write=.true."
            "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true."
            "melt=eruption=.true., intrusion=.true., erupt_fraction=0.1, intrude_fraction=0.1")
write_small_par "$d/par" "${erupt_cont[@]}" "timein=nsteps=30, nwrite=10"
run_in "$d" 0
[ "$status" = 0 ] || { fail "continued eruption, first part: status $status"; tail -30 "$d/log"; }
write_small_par "$d/par" "${erupt_cont[@]}" "timein=nsteps=40, nwrite=10" "switches=try_continue=.true."
run_in "$d" 0
[ "$status" = 0 ] || { fail "continued eruption: status $status"; tail -30 "$d/log"; }
grep -q "    found - frame number            3" "$d/log" || fail "continued eruption: not from frame 3"
awk 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "erupta") k = i; next }
     $1 == 30 { e30 = $k + 0 } $1 == 31 { e31 = $k + 0 }
     END { exit !(k && e30 > 0 && e31 > e30) }' "$d/run_time.dat" ||
  fail "continued eruption: the erupted total does not go on from the frame's"

finish melting
