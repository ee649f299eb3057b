#!/usr/bin/env bash
# The time loop of the real programs: the start-up banners in order, the
# relaxation-kernel lines, one progress report per pass, the step headers,
# the end of the run and the timing table; the time series and the radial
# profiles, identical on 1, 2 and 4 processes and on the single-process
# program; the refusal of a fresh run over an earlier run's files; every
# relaxation kernel keyword; and the switches that this build cannot serve.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(1 2 4); else echo "no MPI program: one-process runs only"; fi

# A run of three steps with a frame every second step and one in its last
# step, where it ends.
for np in "${layouts[@]}"; do
  d="$scratch/loop$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=3, nwrite=2" "switches=dimensional_units=.false." "t_init=imode_t='bmB4'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "loop, np=$np: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "Trelk is alive" "Checking parameters" "********** Geometry **********" \
    "********** grid generation *********" "**********Initialising fields***********" \
    "********* Relaxation mechanism *********" "    Using ITERATIVE solver" "    ..Point relaxations" \
    "      ..classic (old trelk) sequential equations" "      ..Jacobi iterations" \
    "--------Writing frame #" \
    "**********************Time step :     1************************" \
    "**********************Time step :     2************************" "--------Writing frame #" \
    "**********************Time step :     3************************" "--------Writing frame #" \
    "------------------------FINISHED--------------------------" \
    "   because required number of steps has been reached" "TIMING ANALYSIS" ||
    fail "loop, np=$np: console sequence"
  [ "$(grep -c 'Time step :' "$d/log")" = 3 ] || fail "loop, np=$np: step headers are not exactly steps 1-3"
  [ "$(grep -c 'Temp : min' "$d/log")" = 4 ] || fail "loop, np=$np: no progress report on every pass"
  [ "$(grep -c -- '--------Writing frame #' "$d/log")" = 3 ] || fail "loop, np=$np: frames"
  grep -Eq -- '--------Writing frame # +1$' "$d/log" || fail "loop, np=$np: second frame is not numbered 1"
  t="$d/run_time.dat"
  head -1 "$t" | grep -q '^istep  time  F_top  F_bot   Tmin' || fail "loop, np=$np: time series header"
  [ "$(tail -n +2 "$t" | awk '{print $1}' | tr '\n' ' ')" = "0 1 2 3 " ] || fail "loop, np=$np: time series rows"
  [ "$(grep -c '^\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*step:' "$d/run_rprof.dat")" = 3 ] ||
    fail "loop, np=$np: profile blocks"
  [ "$(wc -l < "$d/run_rprof.dat")" = $((1 + 3 * 17)) ] || fail "loop, np=$np: profile file length"
done
# The profiles agree digit for digit, except the smallest horizontal
# vorticity of a layer (column 24): a magnitude that nearly vanishes
# somewhere, so it shows only the rounding of the layout's solve; it must
# stay at rounding level of the layer's largest (column 25).
for np in "${layouts[@]:1}"; do
  cmp -s "$scratch/loop0/run_time.dat" "$scratch/loop$np/run_time.dat" ||
    fail "run_time.dat differs between serial and $np processes"
  paste -d ' ' "$scratch/loop0/run_rprof.dat" "$scratch/loop$np/run_rprof.dat" |
    awk 'NF != 126 { h = NF / 2; for (c = 1; c <= h; c++) if ($c != $(c + h)) bad = 1; next }
         { for (c = 1; c <= 63; c++) {
             if (c == 24) { d = $c - $(c + 63); if (d * d > 1e-12 * $25 * $25) bad = 1 }
             else if ($c != $(c + 63)) bad = 1 } }
         END { exit bad }' || fail "run_rprof.dat differs between serial and $np processes"
done

# A fresh run in an earlier run's folder stops before it writes anything;
# with overwrite_old_files it starts the files anew.
for np in 0 "${layouts[@]: -1}"; do
  d="$scratch/loop$np"
  (cd "$d" && md5sum run_*.dat > sums)
  run_in "$d" "$np"
  [ "$status" != 0 ] && [ "$status" != 124 ] || fail "second fresh run, np=$np: status $status"
  grep -q "ERROR opening file run_time.dat: File exists" "$d/log" || fail "second fresh run, np=$np: message"
  grep -q "Checking parameters" "$d/log" && fail "second fresh run, np=$np: went on past the parameters"
  (cd "$d" && md5sum -c --quiet sums) || fail "second fresh run, np=$np: files of the earlier run changed"
  write_small_par "$d/par" "timein=nsteps=1" "ioin=overwrite_old_files=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || fail "overwrite, np=$np: status $status"
  [ "$(wc -l < "$d/run_time.dat")" = 3 ] || fail "overwrite, np=$np: time series not started anew"
  [ "$(grep -c 'step:' "$d/run_rprof.dat")" = 2 ] || fail "overwrite, np=$np: profiles not started anew"
done

# Every relaxation kernel keyword announces itself and solves the first
# step's flow (the on-the-fly form refuses the 2-D box's anti_squeeze).
kernels=(
  "direct|    Using LINPACK DIRECT solver - WARNING: VERY INEFFICIENT"
  "cell|    ..Cell relaxations, storing matrices"
  "stencila|      ..using stored stencils for all equations as in first Orvane"
  "stencilc|      ..using stored stencils for all equations, modified"
  "stencil|      ..using stored stencils for momentum equations only, modified"
  "xyzNO|      ..xyz equations simultaneously, on-the-fly approach"
  "xyz|      ..xyz equations simultaneously, first calculating stress tensor"
  "classic|      ..classic (old trelk) sequential equations"
)
i=0
for k in "${kernels[@]}"; do
  IFS='|' read -r name line <<< "$k"
  d="$scratch/kernel$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "iteration=relax_kernel='$name'" "timein=nsteps=0"
  run_in "$d" 0
  grep -qxF -- " $line" "$d/log" || fail "kernel $name: no line '$line'"
  if [ "$name" = xyzNO ]; then
    # The 2-D box has anti_squeeze on, which the on-the-fly form does not take.
    [ "$status" != 0 ] || fail "kernel $name: status 0"
    grep -q "^ERROR: relax_kernel 'xyzNO.*': the on-the-fly momentum form does not take anti_squeeze" "$d/log" ||
      fail "kernel $name: not refused"
  else
    [ "$status" = 0 ] || fail "kernel $name: status $status"
  fi
  if [ "$name" = direct ]; then
    grep -q "^ After direct solve, res_rms/rhs_rms :" "$d/log" || fail "kernel direct: no solve report"
  fi
done

# An unknown kernel and the switches this build cannot serve end the run
# with their message on every layout, without a hang.
stops=(
  "iteration=relax_kernel='jacobi'|   ERROR: unrecognised relax_kerneljacobi  "
  "switches=tracers=.true., melting=.true.|ERROR: need basalt_harzburgite in order to treat melting"
  "melt=trackttgsource=.true.|ERROR: total_pressure must be .true. for trackttgsource"
  "continents=fourier_coeff=.true., ncont=1|ERROR: fourier_coeff: the temperature-continent correlation is made in two-dimensional y-z runs only"
)
for np in 0 "${layouts[@]: -1}"; do
  i=0
  for c in "${stops[@]}"; do
    IFS='|' read -r setting message <<< "$c"
    d="$scratch/stop$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "$setting"
    run_in "$d" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$setting, np=$np: status $status"
    [ "$(grep -cxF -- "$message" "$d/log")" = 1 ] || fail "$setting, np=$np: message not printed once"
    [ -e "$d/run_time.dat" ] && fail "$setting, np=$np: a time series was started"
  done
done

# The correlation without continents ends the run with its own message:
# from process 0 once the time series is started, or from every process
# during allocation in a y-z run.
nocont="Error: one must have continents to calculate correlation coefficients"
for np in 0 "${layouts[@]: -1}"; do
  for shape in xz yz; do
    d="$scratch/nocont$np$shape"; mkdir -p "$d"
    if [ $shape = xz ]; then
      write_small_par "$d/par" "continents=fourier_coeff=.true., ncont=0"
      lines=1
    else
      write_par "$d/par" "geometry=shape='cartesian', nxtot=1, nytot=16, nztot=16, aspect_ratio=1.0,1.0" \
        "ioin=output_file_stem='run'" "continents=fourier_coeff=.true., ncont=0"
      lines=$([ "$np" = 0 ] && echo 1 || echo "$np")
    fi
    run_in "$d" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "no continents, $shape, np=$np: status $status"
    [ "$(grep -cxF -- "$nocont" "$d/log")" = "$lines" ] || fail "no continents, $shape, np=$np: message count"
    if [ $shape = xz ]; then
      [ -e "$d/run_time.dat" ] || fail "no continents, xz, np=$np: time series not started first"
    else
      grep -q "Initialising fields" "$d/log" && fail "no continents, yz, np=$np: went on past the allocation"
    fi
  done
done

finish run_loop
