#!/usr/bin/env bash
# Performance report: where the time of a time step goes, for the default
# example (Rayleigh number 1e4, constant viscosity, free slip, explicit
# conduction, MPDATA advection) on a square 2-D grid of 128 cells per side
# and in a cube of 64 cells (the same case in a 3-D box with reflecting walls
# in x and y), on 1, 2, 4 and 8 MPI processes.
#
# Each run does STEPS time steps after the first pass (the solve of the
# initial flow, which is counted as one more pass) and writes the frame of
# the first pass (field files and images). Every case runs RUNS times; each
# figure printed is the median over those runs. The figures per pass come
# from the run's own timing table (wall time of every process, added up,
# divided by the processes and by the passes):
#   step     one pass of the time loop, frames not included
#   stokes   the multigrid cycles of the Stokes solve and its stored stencils
#   visc     the viscosity field and its copies to the coarse levels
#   energy   conduction with heating, and advection
#   tracers  tracer advection, fields from tracers, tracer lists of the cells
#   rest     step minus stokes, visc, energy and tracers: densities,
#            buoyancy, time step, diagnostics, residuals outside the cycles
# and, from the times at which process 0's output lines arrive:
#   frame    seconds per frame: extremes, images, stress and dissipation,
#            profiles, field files (from the end of the pass's diagnostics to
#            the end of the pass)
#   run_s    wall time of the whole run (start-up, mpirun and frame included)
# "largest" names the largest per-pass part (stokes, visc, energy, tracers,
# rest). "load" lists the one-minute load average of the machine when each
# of the runs started (the figures mean little when it exceeds the number of
# cores, 8 here).
#
# Usage: bench/performance_report.sh [BUILD DIR]
#   default build/ of the source tree (the MPI program "orvane" is needed).
#   STEPS=n (default 10), RUNS=n (default 3), PROCS="1 2 4 8",
#   CASES="2d:128 3d:64" (dimension:cells per side), TRACERS=n (tracers per
#   cell; default 0, the example has none). Runs happen in a fresh temporary
#   folder, or in WORK=dir.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
steps="${STEPS:-10}"
runs="${RUNS:-3}"
tracers="${TRACERS:-0}"
procs=(${PROCS:-1 2 4 8})
cases=(${CASES:-2d:128 3d:64})
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"
[ -x "$build/orvane" ] || { echo "no MPI program $build/orvane" >&2; exit 1; }
[[ "$steps" =~ ^[1-9][0-9]*$ && "$runs" =~ ^[1-9][0-9]*$ && "$tracers" =~ ^[0-9]+$ ]] ||
  { echo "STEPS and RUNS must be positive integers, TRACERS a count" >&2; exit 1; }

# Parameter file of one case: the example with its grid, its steps, in 3-D
# the second horizontal direction, and with TRACERS tracers per cell.
make_par() {
  local dim="$1" n="$2" file="$3" ny=1 y_bc="" tra="" per_cell=""
  if [ "$dim" = 3d ]; then ny="$n"; y_bc="\n  y_bc = 'rr'"; fi
  if [ "$tracers" -gt 0 ]; then tra="\n  tracers = .true."; per_cell="\n  ntracers_per_cell = $tracers"; fi
  sed -e "s/^\( *nxtot *= *\)[0-9]*\(, *nytot *= *\)1\(, *nztot *= *\)[0-9]*/\1$n\2$ny\3$n/" \
      -e "s/^\( *nsteps *= *\).*/\1$steps/" \
      -e "s/^\( *x_bc *= *'rr'\)/\1$y_bc/" \
      -e "s/^\( *verbose *= *.false.\)/\1$tra/" \
      -e "s/^\(&tracersin\)/\1$per_cell/" \
      -e "s/^\( *output_file_stem *= *\).*/\1'perf'/" "$root/examples/convection_2d.par" > "$file"
  grep -q "nxtot = $n, nytot = $ny, nztot = $n" "$file" || { echo "could not set the grid in $file" >&2; exit 1; }
}

# Value of a row of the timing table: its total (2) or its value per step (1).
row() { awk -v label="$2" -v back="$3" 'index($0, label) == 1 { print $(NF - back); exit }' "$1"; }

# Seconds spent in frames, and their number, from the time-stamped output
# (each line: arrival time, then the line): a frame begins after the last
# line of the pass's diagnostics (the line before "Min & Max Fields") and
# ends with the pass's last line (the one before the next "Time step" or
# "FINISHED" heading); process 0 flushes its output at both points.
frame_seconds() {
  awk '{ t = $1; line = substr($0, index($0, " ") + 1) }
       line ~ /Min & Max Fields/ && !open { start = prev; open = 1 }
       (line ~ /\*Time step :/ || line ~ /-FINISHED-/) && open { sum += prev - start; ++n; open = 0 }
       { prev = t }
       END { printf "%.6f %d\n", sum, n }' "$1"
}

# Median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-4s %7s %3s %-17s %10s %10s %10s %10s %10s %10s %10s %7s  %-8s\n' \
  case cells np load step stokes visc energy tracers rest frame run_s largest
for c in "${cases[@]}"; do
  dim="${c%%:*}" n="${c#*:}"
  for np in "${procs[@]}"; do
    loads=() r_step=() r_stokes=() r_visc=() r_energy=() r_tra=() r_rest=() r_frame=() r_wall=()
    for ((r = 1; r <= runs; ++r)); do
      d="$work/$dim-$n-np$np-run$r"; mkdir -p "$d"
      make_par "$dim" "$n" "$d/par"
      loads+=("$(cut -d' ' -f1 /proc/loadavg)")
      start=$EPOCHREALTIME
      (cd "$d" && mpirun --oversubscribe --allow-run-as-root --bind-to none --mca mpi_yield_when_idle 1 -np "$np" "$build/orvane" par 2>&1 |
        while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done > log) ||
        { echo "run $dim $n on $np processes failed, see $d/log" >&2; exit 1; }
      end=$EPOCHREALTIME
      log="$d/log"
      grep -q "TIMING ANALYSIS" "$log" || { echo "run $dim $n on $np processes ended early, see $log" >&2; exit 1; }
      # The timing table without the time stamps.
      cut -d' ' -f2- "$log" > "$d/out"
      read -r fsum fcount <<< "$(frame_seconds "$log")"
      read -r step stokes visc energy tra rest frame wall <<< "$(awk -v np="$np" -v wall="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
          -v step_t="$(row "$d/out" " time step     :" 2)" -v step_p="$(row "$d/out" " time step     :" 1)" \
          -v vee="$(row "$d/out" " vee cycle     :" 2)" -v sten="$(row "$d/out" "  stencils     :" 2)" \
          -v cv="$(row "$d/out" "  calc visc    :" 2)" -v vm="$(row "$d/out" "  visc multi   :" 2)" \
          -v dif="$(row "$d/out" "  diff+AH+VD   :" 2)" -v adv="$(row "$d/out" "  advection    :" 2)" \
          -v ta="$(row "$d/out" " tracer adv    :" 2)" -v tc="$(row "$d/out" " tracers->C    :" 2)" \
          -v tl="$(row "$d/out" " tracers link  :" 2)" -v fsum="$fsum" -v fcount="$fcount" '
        BEGIN {
          passes = step_t / step_p          # passes of process 0
          f = 1 / (np * passes)
          step = step_t * f; stokes = (vee + sten) * f; visc = (cv + vm) * f; energy = (dif + adv) * f
          tra = (ta + tc + tl) * f
          rest = step - stokes - visc - energy - tra
          frame = fcount > 0 ? fsum / fcount : 0
          print step, stokes, visc, energy, tra, rest, frame, wall
        }')"
      r_step+=("$step") r_stokes+=("$stokes") r_visc+=("$visc") r_energy+=("$energy") r_tra+=("$tra")
      r_rest+=("$rest") r_frame+=("$frame") r_wall+=("$wall")
    done
    load="$(IFS=/; echo "${loads[*]}")"
    awk -v dim="$dim" -v n="$n" -v np="$np" -v load="$load" -v step="$(median "${r_step[@]}")" \
        -v stokes="$(median "${r_stokes[@]}")" -v visc="$(median "${r_visc[@]}")" \
        -v energy="$(median "${r_energy[@]}")" -v tra="$(median "${r_tra[@]}")" -v rest="$(median "${r_rest[@]}")" \
        -v frame="$(median "${r_frame[@]}")" -v wall="$(median "${r_wall[@]}")" '
      BEGIN {
        cells = dim == "3d" ? n * n * n : n * n
        big = "stokes"; m = stokes
        if (visc > m) { big = "visc"; m = visc }
        if (energy > m) { big = "energy"; m = energy }
        if (tra > m) { big = "tracers"; m = tra }
        if (rest > m) { big = "rest"; m = rest }
        printf "%-4s %7s %3d %-17s %10.3e %10.3e %10.3e %10.3e %10.3e %10.3e %10.3e %7.1f  %-8s\n",
          dim, cells, np, load, step, stokes, visc, energy, tra, rest, frame, wall, big
      }'
  done
done
echo "runs in $work"
