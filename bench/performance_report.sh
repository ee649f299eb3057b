#!/usr/bin/env bash
# Performance report: time per time step and its parts for the default
# example (Rayleigh number 1e4, constant viscosity, free slip, explicit
# conduction, MPDATA advection) on square 2-D grids of 64, 128 and 256 cells
# per side and on cubes of 32 and 64 cells (the same case in a 3-D box with
# reflecting walls in x and y), on 1, 2, 4 and 8 MPI processes.
#
# Each run does STEPS time steps after the first pass (the solve of the
# initial flow) and writes two frames (at the start and at the stop, with
# their images). Its figures come from the run's own timing table (wall
# time of every process, added up, divided by the processes and by the
# passes):
#   step    one pass of the time loop, frames not included
#   stokes  the multigrid cycles of the Stokes solve
#   visc    the viscosity field and its copies to the coarse levels
#   energy  conduction with heating, and advection
#   output  writing field files, per step (two frames over the run)
#   rest    step minus stokes, visc and energy: densities, buoyancy, time
#           step, diagnostics, residuals outside the cycles
#   run_s   wall time of the whole run in seconds (start-up, mpirun and
#           images included)
# "largest" names the largest of stokes, visc, energy, output and rest; "load"
# is the one-minute load average of the machine when the run started (the
# figures mean little when it exceeds the number of cores).
#
# Usage: bench/performance_report.sh [BUILD DIR]
#   default build/ of the source tree (the MPI program "orvane" is needed).
#   STEPS=n (default 10), PROCS="1 2 4 8", CASES="2d:64 2d:128 2d:256 3d:32 3d:64".
#   Runs happen in a fresh temporary folder, or in WORK=dir.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
steps="${STEPS:-10}"
procs=(${PROCS:-1 2 4 8})
cases=(${CASES:-2d:64 2d:128 2d:256 3d:32 3d:64})
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"
[ -x "$build/orvane" ] || { echo "no MPI program $build/orvane" >&2; exit 1; }

# Parameter file of one case: the example with its grid, its steps, and in
# 3-D the second horizontal direction.
make_par() {
  local dim="$1" n="$2" file="$3" ny=1 y_bc=""
  if [ "$dim" = 3d ]; then ny="$n"; y_bc="\n  y_bc = 'rr'"; fi
  sed -e "s/^\( *nxtot *= *\)[0-9]*\(, *nytot *= *\)1\(, *nztot *= *\)[0-9]*/\1$n\2$ny\3$n/" \
      -e "s/^\( *nsteps *= *\).*/\1$steps/" \
      -e "s/^\( *x_bc *= *'rr'\)/\1$y_bc/" \
      -e "s/^\( *output_file_stem *= *\).*/\1'perf'/" "$root/examples/convection_2d.par" > "$file"
  grep -q "nxtot = $n, nytot = $ny, nztot = $n" "$file" || { echo "could not set the grid in $file" >&2; exit 1; }
}

# Value of a row of the timing table: its total (2) or its value per step (1).
row() { awk -v label="$2" -v back="$3" 'index($0, label) == 1 { print $(NF - back); exit }' "$1"; }

printf '%-4s %7s %3s %6s %11s %11s %11s %11s %11s %11s %8s  %-8s\n' \
  case cells np load step stokes visc energy output rest run_s largest
for c in "${cases[@]}"; do
  dim="${c%%:*}" n="${c#*:}"
  for np in "${procs[@]}"; do
    d="$work/$dim-$n-np$np"; mkdir -p "$d"
    make_par "$dim" "$n" "$d/par"
    load="$(cut -d' ' -f1 /proc/loadavg)"
    start=$(date +%s.%N)
    (cd "$d" && mpirun --oversubscribe --allow-run-as-root -np "$np" "$build/orvane" par > log 2>&1) ||
      { echo "run $dim $n on $np processes failed, see $d/log" >&2; exit 1; }
    end=$(date +%s.%N)
    log="$d/log"
    awk -v np="$np" -v dim="$dim" -v n="$n" -v load="$load" -v wall="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" \
        -v step_t="$(row "$log" " time step     :" 2)" -v step_p="$(row "$log" " time step     :" 1)" \
        -v vee="$(row "$log" " vee cycle     :" 2)" -v cv="$(row "$log" "  calc visc    :" 2)" \
        -v vm="$(row "$log" "  visc multi   :" 2)" -v dif="$(row "$log" "  diff+AH+VD   :" 2)" \
        -v adv="$(row "$log" "  advection    :" 2)" -v fw="$(row "$log" " write file    :" 2)" '
      BEGIN {
        cells = dim == "3d" ? n * n * n : n * n
        passes = step_t / step_p          # passes of process 0
        f = 1 / (np * passes)
        step = step_t * f; stokes = vee * f; visc = (cv + vm) * f; energy = (dif + adv) * f; output = fw * f
        rest = step - stokes - visc - energy
        big = "stokes"; m = stokes
        if (visc > m) { big = "visc"; m = visc }
        if (energy > m) { big = "energy"; m = energy }
        if (output > m) { big = "output"; m = output }
        if (rest > m) { big = "rest"; m = rest }
        printf "%-4s %7s %3d %6.2f %11.4e %11.4e %11.4e %11.4e %11.4e %11.4e %8.1f  %-8s\n",
          dim, cells, np, load, step, stokes, visc, energy, output, rest, wall, big
      }'
  done
done
echo "runs in $work"
