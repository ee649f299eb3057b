#!/usr/bin/env bash
# The same run on any process layout: a convecting box with lattice tracers
# (one layer of them on the wall between the processes of a column, stage
# points of the moves crossing the faces between processes), the same with
# time steps longer than the advective limit, and a melting box that erupts
# and intrudes, each written on one process and on four (eight),
# hold the same tracers, every record word for word in whatever order, and
# write the same time series (the melting box also the same composition and
# melt frames), also when the melting box is continued from a frame on
# another process count; so do the start-up placements that draw random
# numbers.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if ! mpi_available; then
  echo "no MPI program: no layouts to compare"
  finish tracer_layouts
  exit 0
fi
: "${ORVANE_TOOL_TRACER_DIFF:?}" "${ORVANE_TOOL_FIELD_DIFF:?}"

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
melting="switches=melting=.true.|geometry=shape='cartesian', nxtot=32, nytot=1, nztot=32, aspect_ratio=1.0,1.0|melt=harzburgite_melts=.true., eruption=.true., intrusion=.true., erupt_fraction=0.1, intrude_fraction=0.1, solidus_function='linear', tsol0=0.5, dtsol_dz=0.3, latent_heat=0.5|ioin=c_write=.true., f_write=.true.|tracersin=ntracers=20000, imode_tra='even+ran', basalt_harzburgite=.true., merge_erupting_tracers=.true."

# name : steps : nwrite : processes compared with one : frames compared :
# tracers each frame holds (- for any) : fields compared on a 32 x 32 box :
# parameter groups ('|'-separated)
#   box: 1100 tracers, a lattice of 33 x 33, whose layer 16 lies on z = 0.5.
#   melting: a melting box that erupts and intrudes. Molten tracers merged
#     to a type a bit below pure basalt melt on one layout (a trace of
#     molten harzburgite that reset the solid tracers of a cell) made step 2
#     differ; the header of frame 0 counted fewer tracers than it held; the
#     rounding left over from topping up light crust made a tracer on one
#     layout, which shifted the draws of the next new crust (step 4).
#   long steps: time steps of twice the advective limit on sub-blocks four
#     cells wide, narrower than the reach of a step: tracers moved in
#     sweeps that stopped them at each face between processes took other
#     paths than on one process (and carried a slot of their own).
cases=(
  "box:5:5:4:00000 00001:1089::geometry=shape='cartesian', nxtot=16, nytot=1, nztot=16, aspect_ratio=1.0,1.0|tracersin=ntracers=1100, imode_tra='even', tracers_recstartpos=.true."
  "melting:5:1:4:00000 00001 00002 00003 00004 00005:-:_c _f:$melting"
  "longsteps:4:4:8:00000 00001:-::geometry=shape='cartesian', nxtot=32, nytot=1, nztot=8, aspect_ratio=4.0,1.0|timein=alpha_adv=2.0|tracersin=ntracers=4000, imode_tra='even', tracers_recstartpos=.true."
)
# same_runs LABEL DIR_A DIR_B FRAMES COUNT FIELDS: the runs in DIR_A and
# DIR_B hold the same tracers in each frame (COUNT of them unless -), the
# same FIELDS frames of the 32 x 32 box, and the same time series.
same_runs() {
  local label="$1" a="$2" b="$3" frames="$4" count="$5" fields="$6" frame field out
  for frame in $frames; do
    out=$("$ORVANE_TOOL_TRACER_DIFF" "$a/run_tra$frame" "$b/run_tra$frame")
    awk -v n="$count" '{ exit !($2 == $3 && $3 == $5 && $5 > 0 && (n == "-" || $2 == n)) }' <<< "$out" ||
      fail "$label, frame $frame: tracers differ: $out"
    for field in $fields; do
      out=$("$ORVANE_TOOL_FIELD_DIFF" 32 1 32 "$field" "$a/run" $((10#$frame)) "$b/run" $((10#$frame)) | tail -1)
      awk '{ exit !($2 == 1024 && $NF == 0) }' <<< "$out" || fail "$label, frame $frame: field $field differs: $out"
    done
  done
  same_series "$a/run_time.dat" "$b/run_time.dat" || fail "$label: time series differ"
}

for row in "${cases[@]}"; do
  IFS=':' read -r name steps nwrite procs frames count fields params <<< "$row"
  IFS='|' read -r -a pars <<< "$params"
  for np in 0 "$procs"; do
    d="$scratch/$name$np"; mkdir -p "$d"
    write_par "$d/par" "${convection[@]}" "timein=nsteps=$steps, nwrite=$nwrite" \
      "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." "${pars[@]}"
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "$name, np=$np: status $status"; tail -20 "$d/log"; }
  done
  same_runs "$name, one and $procs processes" "$scratch/${name}0" "$scratch/$name$procs" "$frames" "$count" "$fields"
done

# The melting box continued from frame 3 of its one-process run, on four
# processes and on one: both continuations hold the same tracers and fields
# in frames 4 and 5 and write the same time series. (Neither repeats the
# uninterrupted run exactly: the frames hold single-precision words, and
# the restart step solves for the flow anew, to the solver's tolerance.)
IFS='|' read -r -a pars <<< "$melting"
for np in 0 4; do
  d="$scratch/continued$np"; cp -r "$scratch/melting0" "$d"
  rm -f "$d"/run_*0000[45]
  head -n 5 "$scratch/melting0/run_time.dat" > "$d/run_time.dat"
  write_par "$d/par" "${convection[@]}" "timein=nsteps=5, nwrite=1" "switches=try_continue=.true." \
    "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." "${pars[@]}"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "continued melting, np=$np: status $status"; tail -20 "$d/log"; }
  in_order "$d/log" "    found - frame number            3" "Starting step, time, botT :            3" ||
    fail "continued melting, np=$np: not continued from frame 3"
done
same_runs "melting continued on one and on four processes" "$scratch/continued0" "$scratch/continued4" \
  "00004 00005" - "_c _f"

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
