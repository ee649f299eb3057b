#!/usr/bin/env bash
# Installs what is missing, builds Orvane and runs the default example.
# Usage: scripts/run-example.sh [parameter file]   (default: examples/convection_2d.par)
# NP=4 runs the MPI program on 4 processes instead of the single-process one.
# The run happens in build/run/<name of the parameter file>/ in the source tree.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
par="$(realpath "${1:-$root/examples/convection_2d.par}")"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build"

rundir="$root/build/run/$(basename "$par")"
mkdir -p "$rundir"
cp "$par" "$rundir/par"
cd "$rundir"
echo "Running in $rundir"
if [ -n "${NP:-}" ]; then
  mpirun --oversubscribe --allow-run-as-root -np "$NP" "$root/build/orvane" par
else
  "$root/build/orvane_serial" par
fi
