#!/usr/bin/env bash
# Faults must be reported against what is wrong: a word that is no value of
# the previous key is reported as itself, and grid sizes that the Yin-Yang
# tables or the arrays cannot serve name the key. One and four processes.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# settings (GROUP=TEXT, separated by ';') | text of the message line, where
# LINE stands for the number of the parameter file's line holding the
# settings
cases=(
  "timein=nwrite = 2 n steps = 3|timein, line LINE: expected a key, found n (parameter file par)"
  "timein=nwrite = 2 nsteps|timein, line LINE: expected = after key nsteps (parameter file par)"
  "switches=verbose = .true. quiet|switches, line LINE: expected = after key quiet (parameter file par)"
  "timein=stoptime = '1200' nsteps|timein, line LINE: expected = after key nsteps (parameter file par)"
  "geometry=shape='yinyang', nxtot=15, nytot=45, nztot=8|ERROR: nxtot = 15 must be even for the Yin-Yang grid"
  "geometry=nxtot=2147483647|ERROR: nxtot = 2147483647 is too large (at most 268435456 cells along one direction)"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r setting text <<< "$c"
    IFS=';' read -r -a settings <<< "$setting"
    # Every process reads the file alike: the first cases suffice on four.
    [ "$np" != 0 ] && [ "$i" -ge 2 ] && break
    d="$scratch/case$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "timein=nsteps=0" "${settings[@]}"
    run_in "$d" "$np" < /dev/null
    line=$(line_of "$d/par" "${setting#*=}")
    refused "$d" "$setting, np=$np" "${text//LINE/$line}"
    grep -q "too many values" "$d/log" && fail "$setting, np=$np: blames the previous key"
  done
done

finish fault_messages
