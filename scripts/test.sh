#!/usr/bin/env bash
# Installs what is missing, builds Orvane with array bounds checks in
# build-test/ and runs every test. Exits non-zero when any test fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build-test" -DORVANE_BOUNDS_CHECK=ON -DORVANE_BENCHES=OFF
cd "$root/build-test"
ctest --output-on-failure -j2
