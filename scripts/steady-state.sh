#!/usr/bin/env bash
# Reads a time series ("<stem>_time.dat") and prints one line:
#   <last step> <model time> <Nu_top> <Vrms> <change of Nu_top over the last 0.01 of model time>
# Exits with 0 when that change is below 1e-4 (the steady state), 1 when it
# is not, 2 when the file is missing or holds less than 0.01 of model time.
# Usage: scripts/steady-state.sh FILE
set -u
file="${1:?usage: steady-state.sh FILE}"
[ -r "$file" ] || { echo "no time series $file" >&2; exit 2; }
# Columns: 1 istep, 2 time, 9 Vrms, 15 Nu_top. The reference row is the last
# one at least 0.01 of model time before the end.
awk 'NR > 1 { n++; step[n] = $1; t[n] = $2 + 0; nu[n] = $15 + 0; v[n] = $9 + 0 }
  END {
    if (n < 2) exit 2
    for (k = n - 1; k >= 1 && t[n] - t[k] < 0.01; k--) ;
    if (k < 1) exit 2
    d = (nu[n] - nu[k]) / (t[n] - t[k]) * 0.01
    printf "%d %.7e %.7e %.7e %.2e\n", step[n], t[n], nu[n], v[n], d
    exit (d < 1e-4 && d > -1e-4) ? 0 : 1
  }' "$file"
