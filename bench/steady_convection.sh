#!/usr/bin/env bash
# Steady-state convection benchmark: the default example (Rayleigh number
# 1e4, constant viscosity, square box) run to model time 0.35 on several
# grids. For each grid it prints the top Nusselt number and the rms velocity
# of the last step, their relative errors against the published steady values
# (Nu 4.884409, Vrms 42.864947), the observed order of convergence between
# successive grids, whether the run is steady (top Nusselt number changing by
# less than 1e-4 per 0.01 of model time), the number of steps and the wall
# time per step (whole run, start-up included, divided by the steps).
#
# Usage: bench/steady_convection.sh [BUILD DIR] [CELLS ...]
#   defaults: build/ of the source tree, grids 32 64 128 (cells per side).
#   NP=n runs the MPI program on n processes (default: the single-process
#   program). Runs happen in a fresh temporary folder, or in WORK=dir.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath "${1:-$root/build}")"
shift || true
grids=("$@")
[ ${#grids[@]} -gt 0 ] || grids=(32 64 128)
work="${WORK:-$(mktemp -d)}"
mkdir -p "$work"

nu_ref=4.884409
vrms_ref=42.864947

printf '%6s %12s %12s %10s %10s %8s %8s %7s %8s %12s\n' \
  cells Nu Vrms err_Nu err_Vrms ord_Nu ord_Vrms steady steps s/step
prev=""
for n in "${grids[@]}"; do
  d="$work/grid$n"; mkdir -p "$d"
  sed -e "s/^\( *nxtot *= *\)[0-9]*\(, *nytot *= *1, *nztot *= *\)[0-9]*/\1$n\2$n/" \
      -e "s/^\( *output_file_stem *= *\).*/\1'bench'/" "$root/examples/convection_2d.par" > "$d/par"
  grep -q "nxtot = $n, nytot = 1, nztot = $n" "$d/par" || { echo "could not set the grid in $d/par" >&2; exit 1; }
  start=$(date +%s.%N)
  if [ -n "${NP:-}" ]; then
    (cd "$d" && mpirun --oversubscribe --allow-run-as-root --bind-to none -np "$NP" "$build/orvane" par > log 2>&1)
  else
    (cd "$d" && "$build/orvane_serial" par > log 2>&1)
  fi || { echo "run at $n cells failed, see $d/log" >&2; exit 1; }
  end=$(date +%s.%N)
  steady=yes
  summary="$(bash "$root/scripts/steady-state.sh" "$d/bench_time.dat")" || steady=no
  read -r steps _time nu vrms _change <<< "$summary"
  wall="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')"
  # Relative errors of this grid, then the row with the orders against the
  # previous grid ("-" for the first).
  errs="$(awk -v nu="$nu" -v v="$vrms" -v nr="$nu_ref" -v vr="$vrms_ref" '
    function abs(x) { return x < 0 ? -x : x }
    BEGIN { printf "%.10e %.10e\n", abs(nu - nr) / nr, abs(v - vr) / vr }')"
  awk -v n="$n" -v nu="$nu" -v v="$vrms" -v errs="$errs" -v prev="$prev" \
      -v steady="$steady" -v steps="$steps" -v wall="$wall" '
    BEGIN {
      split(errs, e, " "); on = "-"; ov = "-"
      if (prev != "") {
        split(prev, p, " "); r = log(n / p[1])
        if (p[2] > 0 && e[1] > 0) on = sprintf("%.2f", log(p[2] / e[1]) / r)
        if (p[3] > 0 && e[2] > 0) ov = sprintf("%.2f", log(p[3] / e[2]) / r)
      }
      printf "%6d %12.6f %12.6f %9.3f%% %9.3f%% %8s %8s %7s %8d %12.4e\n",
        n, nu, v, 100 * e[1], 100 * e[2], on, ov, steady, steps, wall / steps
    }'
  prev="$n $errs"
done
echo "runs in $work"
