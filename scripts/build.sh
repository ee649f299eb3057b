#!/usr/bin/env bash
# Configures and builds Orvane.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
# The build directory defaults to build/ in the source tree; JOBS sets the
# number of parallel compile jobs (default: the number of cores).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
jobs="${JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" "$@"
cmake --build "$build" -j "$jobs"
