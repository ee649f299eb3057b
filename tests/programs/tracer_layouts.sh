#!/usr/bin/env bash
# The same run on any process layout: a convecting box with lattice tracers
# (one layer of them on the wall between the processes of a column, stage
# points of the moves crossing the faces between processes) written on one
# process and on four holds the same tracers, every record word for word
# in whatever order, and writes the same time series; so do the start-up
# placements that draw random numbers.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if ! mpi_available; then
  echo "no MPI program: no layouts to compare"
  finish tracer_layouts
  exit 0
fi
: "${ORVANE_TOOL_TRACER_DIFF:?}"

# same_series A B: the time series agree in every column to 1e-10 (the
# composition mass error, a sum of rounding, aside).
same_series() {
  awk 'NR == FNR { for (i = 1; i <= NF; i++) a[FNR, i] = $i; rows = FNR; next }
       FNR == 1 { for (i = 1; i <= NF; i++) skip[i] = ($i == "Cmass_error"); next }
       { for (i = 1; i <= NF; i++) {
           if (skip[i]) continue
           x = a[FNR, i] + 0; y = $i + 0; d = x - y; if (d < 0) d = -d
           s = x < 0 ? -x : x; t = y < 0 ? -y : y; if (t > s) s = t
           if (d > 1e-10 * s) { print "row " FNR ", column " i ": " a[FNR, i] " and " $i; bad = 1; exit }
         }
         n++ }
       END { if (n != rows - 1 || n < 1) bad = 1; exit bad }' "$1" "$2"
}

convection="switches=tracers=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|refstate=ra0=1.0e5, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|viscosity=ietalaw=0|t_init=imode_t='bmB4'"
IFS='|' read -r -a convection <<< "$convection"
for np in 0 4; do
  d="$scratch/box$np"; mkdir -p "$d"
  # 1100 tracers: a lattice of 33 x 33, whose layer 16 lies on z = 0.5.
  write_small_par "$d/par" "${convection[@]}" "timein=nsteps=5, nwrite=5" \
    "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." \
    "tracersin=ntracers=1100, imode_tra='even', tracers_recstartpos=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "box, np=$np: status $status"; tail -20 "$d/log"; }
done
for frame in 00000 00001; do
  out=$("$ORVANE_TOOL_TRACER_DIFF" "$scratch/box0/run_tra$frame" "$scratch/box4/run_tra$frame")
  awk '{ exit !($2 == 1089 && $3 == 1089 && $5 == 1089) }' <<< "$out" ||
    fail "box, frame $frame: tracers differ between one and four processes: $out"
done
same_series "$scratch/box0/run_time.dat" "$scratch/box4/run_time.dat" || fail "box: time series differ"

# Jittered lattices and random placement draw from streams keyed by the
# lattice point or the candidate, not by the process: the same tracers, and
# as many, on either layout.
for mode in even+ran random; do
  for np in 0 4; do
    d="$scratch/$mode$np"; mkdir -p "$d"
    write_small_par "$d/par" "${convection[@]}" "timein=nsteps=0" \
      "ioin=output_file_stem='run', tra_write=.true." "tracersin=ntracers=1000, imode_tra='$mode'"
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "$mode, np=$np: status $status"; tail -20 "$d/log"; }
  done
  out=$("$ORVANE_TOOL_TRACER_DIFF" "$scratch/${mode}0/run_tra00000" "$scratch/${mode}4/run_tra00000")
  awk '{ exit !($2 == $3 && $3 == $5 && $5 > 900) }' <<< "$out" || fail "$mode: tracers differ: $out"
done

finish tracer_layouts
