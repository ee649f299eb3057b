#!/usr/bin/env bash
# Integer keys whose derived values would leave the 32-bit range are refused
# by name; values near the limits that are valid run with arithmetic in 64
# bits. One process (every process computes alike).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# settings (GROUP=TEXT, separated by ';') | expected (fail/ok) | message line
cases=(
  "geometry=nxtot=2147483647|fail|ERROR: nxtot = 2147483647 is too large (at most 268435456 cells along one direction)"
  "geometry=nztot=268435457|fail|ERROR: nztot = 268435457 is too large (at most 268435456 cells along one direction)"
  "geometry=shape='yinyang', nxtot=1073741824, nytot=4, nztot=4|fail|ERROR: nxtot = 1073741824 is too large (at most 268435456 cells along one direction)"
  "timein=nwrite=-2147483648|fail|ERROR: nwrite = -2147483648 must not be negative"
  "timein=pbstimerequested=-1.0|fail|ERROR: pbstimerequested = -1 hours must not be negative"
  "timein=nwrite=2147483647, nsteps=3|ok|"
)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r setting want text <<< "$c"
  IFS=';' read -r -a settings <<< "$setting"
  d="$scratch/case$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "timein=nsteps=2" "${settings[@]}"
  run_in "$d" 0 < /dev/null
  if [ "$want" = ok ]; then
    [ "$status" = 0 ] || { fail "$setting: status $status"; cat "$d/log"; }
  else
    refused "$d" "$setting" "$text" 1
  fi
done

finish fault_overflow
