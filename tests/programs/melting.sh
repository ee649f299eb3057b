#!/usr/bin/env bash
# Melting in the real programs. Felsic-source tracking classifies the cells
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

finish melting
