#!/usr/bin/env bash
# The post-processor on the parameter file "par" of its folder: its start-up
# lines in order, the reference-state table (the same as the simulation's)
# as its only file beside the lock of its stem, a normal end without a finish message, on one process
# and on two; verbose announcements and echo; the continuation settings with
# tracers, which read the tracers of frame 0; continents on tracers from
# polygons; and the faults that end it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); else echo "no MPI program: one-process runs only"; fi

# A compressible box with phase changes, so that the table is not trivial.
case_keys=("switches=dimensional_units=.false., compressible=.true., phase_changes=.true."
  "boundaries=topT_val=0.0" "timein=nsteps=0" "refstate=rhoref_surf=8*1.0"
  "phase=nphase=2, dp0(1,1)=0.7, dp0(2,1)=0.2, w_p(1,1)=0.05, w_p(2,1)=0.05, clap(1,1)=0.05, clap(2,1)=0.02, drho_p(1,1)=0.05, drho_p(2,1)=0.08, tp0(1,1)=0.7, tp0(2,1)=0.6")

d="$scratch/sim"; mkdir -p "$d"
write_small_par "$d/par" "${case_keys[@]}"
run_in "$d" 0
[ "$status" = 0 ] || { fail "simulation: status $status"; cat "$d/log"; }

for np in "${layouts[@]}"; do
  d="$scratch/plain$np"; mkdir -p "$d"
  write_small_par "$d/par" "${case_keys[@]}"
  run_postpro_in "$d" "$np"
  [ "$status" = 0 ] || { fail "np=$np: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "----------------------Trelk is alive-------------------------" "Starting on " \
    "No PETSc support" "Reading parameters - core" "Checking parameters" "********** grid generation *********" \
    "Adiabatic reference state" "**********Initialising fields***********" ||
    { fail "np=$np: start-up lines"; cat "$d/log"; }
  # Free-format lines, compared by value: the process count and one
  # reading line per process (the launcher may interleave the processes'
  # lines, so their order is not checked).
  want="1"; ranks="0"
  [ "$np" = 2 ] && { want=2; ranks="0 1"; }
  [ "$(awk '/Starting on/ && /cores\.\.\.\.\./ { print $3 }' "$d/log")" = "$want" ] || fail "np=$np: process count"
  [ "$(awk '/Reading parameters - core/ { print $NF }' "$d/log" | sort -n | xargs)" = "$ranks" ] ||
    fail "np=$np: reading lines"
  grep -q "FINISHED\|no HDF support\|namelist" "$d/log" && fail "np=$np: lines that belong to the simulation"
  [ "$(ls "$d" | tr '\n' ' ')" = "log par run.lock run_refstat.dat " ] || fail "np=$np: files written: $(ls "$d")"
  cmp -s "$d/run_refstat.dat" "$scratch/sim/run_refstat.dat" || fail "np=$np: table differs from the simulation's"
done

# Verbose: 17 announcements and the echo of 15 groups, once, from process 0.
np="${layouts[-1]}"
d="$scratch/verbose"; mkdir -p "$d"
write_small_par "$d/par" "switches=verbose=.true., quiet=.true."
run_postpro_in "$d" "$np"
[ "$status" = 0 ] || { fail "verbose: status $status"; cat "$d/log"; }
[ "$(grep -c '^ *namelist ' "$d/log")" = 17 ] || fail "verbose: announcements"
[ "$(grep -c '^&' "$d/log")" = 15 ] || fail "verbose: echoed groups"
grep -q "^&BOUNDARIES\|^&ATM_STUFF" "$d/log" && fail "verbose: a group that is not echoed"
in_order "$d/log" "namelist postprocessing" "namelist plot" "&SWITCHES" "QUIET=T" "&PLOT" "Checking parameters" ||
  fail "verbose: order"

# A continued run with tracers: continuation mode, and the tracers of frame
# 0 of the run's own stem are read, every one of them (the simulation ran
# two frames; the post-processor names frame 0 whatever frames exist).
d="$scratch/continue"; mkdir -p "$d"
write_small_par "$d/par" "switches=try_continue=.true., tracers=.true." "tracersin=ntracers_per_cell=4" \
  "ioin=tra_write=.true." "timein=nsteps=1"
run_in "$d" 0
[ "$status" = 0 ] || { fail "continue: simulation status $status"; cat "$d/log"; }
run_postpro_in "$d" "$np"
[ "$status" = 0 ] || { fail "continue: status $status"; cat "$d/log"; }
in_order "$d/log" "**********Initialising fields***********" "Searching for continuation file" \
  "Initializing tracers : read" "Reading from filerun_tra00000" "Initialized" ||
  { fail "continue: lines"; cat "$d/log"; }
[ "$(awk '/Initialized/ { print $2 }' "$d/log")" = "$(od -An -t d4 -j 24 -N 4 "$d/run_tra00000" | tr -d ' ')" ] ||
  fail "continue: not every tracer of frame 0 was read"
# Without the tracer file of frame 0 it stops naming the file.
rm "$d/run_tra00000"
run_postpro_in "$d" "$np"
refused "$d" "continue without frame 0" "run_tra00000"

# Continents on tracers from continent polygons, with random suture numbers,
# on the Yin-Yang shell: the continent map is read and the tracers are
# placed on the continents alike on every layout; still only the table is
# written.
for np in "${layouts[@]}"; do
  d="$scratch/cont$np"; mkdir -p "$d"
  printf '1 1000\n50 10\n55 10\n30 -40\n30 60\n75 60\n75 -40\n1002 1000\n-40 200\n-35 200\n-60 170\n-60 230\n-20 230\n-20 170\n' \
    > "$d/continents.xy"
  write_par "$d/par" "geometry=shape='yinyang', nxtot=8, nytot=24, nztot=4" "multi=nzmin=2" \
    "switches=tracers=.true., cont_tracers=.true., dimensional_units=.false." "ioin=output_file_stem='run'" \
    "continents=imode_cont='Earth', polygon_name='continents.xy', proterozoic_sutures=.true., random_sutures=.true." \
    "tracersin=ntracers=20000, imode_tra='continents', d_archean=0.3, d_proterozoic=0.3"
  run_postpro_in "$d" "$np"
  [ "$status" = 0 ] || { fail "continents, np=$np: status $status"; tail -20 "$d/log"; continue; }
  in_order "$d/log" "WARNING: setting tracers to represent continents" "**********Initialising fields***********" \
    "Initializing tracers : continents" "  Using Earth-like continent polygons!" "Initialized" ||
    { fail "continents, np=$np: lines"; cat "$d/log"; }
  [ "$(awk '/Initialized/ { print $NF }' "$d/log")" = 17164 ] || fail "continents, np=$np: tracers placed"
  [ "$(ls "$d" | tr '\n' ' ')" = "continents.xy log par run.lock run_refstat.dat " ] || fail "continents, np=$np: files: $(ls "$d")"
done

# Faults: each stops with a non-zero status and its message.
d="$scratch/nopar"; mkdir -p "$d"
run_postpro_in "$d" 0
refused "$d" "no par" "cannot open parameter file 'par'"

d="$scratch/order"; mkdir -p "$d"
write_par "$d/par0"
# geometry ahead of postprocessing: the search for geometry starts after it.
awk '/^&postprocessing/ { hold = 1 } hold { buf = buf $0 "\n" } !hold { print }
     /^\// && hold { hold = 0; held = held buf; buf = "" } END { printf "%s", held }' "$d/par0" > "$d/par"
run_postpro_in "$d" "$np"
refused "$d" "geometry before postprocessing" "ERROR namelist geometry not found after namelist postprocessing" 1


d="$scratch/corr"; mkdir -p "$d"
write_par "$d/par" "geometry=shape='cartesian', nxtot=1, nytot=16, nztot=16, aspect_ratio=1.0,1.0" \
  "ioin=output_file_stem='run'" "continents=fourier_coeff=.true., ncont=0"
run_postpro_in "$d" "$np"
refused "$d" "correlation" "Error: one must have continents to calculate correlation coefficients" \
  "$([ "$np" = 0 ] && echo 1 || echo "$np")"

d="$scratch/stem"; mkdir -p "$d"
write_small_par "$d/par" "ioin=output_file_stem='$(printf 's%.0s' $(seq 100))'"
run_postpro_in "$d" 0
refused "$d" "long stem" "ERROR: output_file_stem too long"
[ -z "$(ls "$d" | grep -v '^log$\|^par$')" ] || fail "long stem: a file was written"

finish postpro
