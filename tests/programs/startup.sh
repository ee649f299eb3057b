#!/usr/bin/env bash
# Start-up and parameter handling of the real programs, on one process and
# on four: the banner, the parameter messages, the echo, and the runs that a
# faulty parameter file must end with a message and a non-zero status.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); else echo "no MPI program: one-process runs only"; fi

# A file of 19 empty groups runs through start-up and ends cleanly.
for np in "${layouts[@]}"; do
  d="$scratch/empty$np"; mkdir -p "$d"
  write_par "$d/par"
  run_in "$d" "$np"
  cores=$([ "$np" = 0 ] && echo 1 || echo "$np")
  [ "$status" = 0 ] || fail "empty groups, np=$np: status $status"
  grep -Eq "^ Starting on +$cores +cores\.\.\.\.\.$" "$d/log" || fail "empty groups, np=$np: no 'Starting on $cores cores'"
  grep -q -- "^ ----------------------Trelk is alive-------------------------$" "$d/log" || fail "np=$np: no banner"
  for line in " Opening par file: par" "  ..and reading parameters from it" " Checking parameters"; do
    [ "$(grep -cxF -- "$line" "$d/log")" = 1 ] || fail "empty groups, np=$np: '$line' not printed exactly once"
  done
  [ -s "$d/output_parameters.dat" ] || fail "empty groups, np=$np: no echo file"
  # The picture: an empty line, 38 lines of X and blanks (33 to 60
  # characters, the last one a blank), an empty line; each line printed
  # after one blank.
  sed -n '/Trelk is alive/,/Starting on/p' "$d/log" | sed '1d;$d' | awk '
    { n++ }
    (n == 1 || n == 40) && $0 != " " { bad = 1 }
    n > 1 && n < 40 && !($0 ~ /^ [X ]*$/ && length($0) >= 34 && length($0) <= 61 && substr($0, length($0)) == " ") { bad = 1 }
    END { exit (bad || n != 40) }' || fail "np=$np: start-up picture is not 38 lines of X and blanks"
done
if [ ${#layouts[@]} = 2 ]; then
  cmp -s "$scratch/empty0/output_parameters.dat" "$scratch/empty4/output_parameters.dat" ||
    fail "serial and 4-process echoes differ"
fi

# A defaults file under a parameter file, read by every process in turn.
for np in "${layouts[@]}"; do
  d="$scratch/layered$np"; mkdir -p "$d"
  write_par "$d/base.par" "geometry=nxtot=64, nztot=16" "timein=nsteps=3"
  printf "&default_parameters_parfile par_name_defaultparameters='base.par' /\n&timein nsteps=1 /\n" > "$d/run.par"
  run_in "$d" "$np" run.par extra-argument
  [ "$status" = 0 ] || fail "layered, np=$np: status $status"
  grep -qxF " Reading default parameters from: base.par" "$d/log" || fail "layered, np=$np: no defaults line"
  grep -qxF "  ...and changed parameters from: run.par" "$d/log" || fail "layered, np=$np: no changed line"
  grep -q "^ NXTOT=64,$" "$d/output_parameters.dat" && grep -q "^ NSTEPS=1,$" "$d/output_parameters.dat" ||
    fail "layered, np=$np: echo lacks the layered values"
done
if [ ${#layouts[@]} = 2 ]; then
  cmp -s "$scratch/layered0/output_parameters.dat" "$scratch/layered4/output_parameters.dat" ||
    fail "layered: serial and 4-process echoes differ"
fi

# The shipped example starts and runs (two steps with a frame after each
# here; the whole run is the steady-convection test).
d="$scratch/example"; mkdir -p "$d"
sed -e 's/^ *nsteps *=.*/  nsteps = 2/' -e 's/^ *nwrite *=.*/  nwrite = 1/' \
  "$ORVANE_SOURCE/examples/convection_2d.par" > "$d/convection_2d.par"
run_in "$d" 0 convection_2d.par
[ "$status" = 0 ] && [ -s "$d/convection_2d_parameters.dat" ] || fail "example: status $status or no echo"
# Its three frames are drawn as PNG images of the temperature.
[ "$(grep -cxF "     ...plotting" "$d/log")" = 3 ] || fail "example: plotting not announced once per frame"
for n in 00000 00001 00002; do
  [ "$(head -c 8 "$d/image_T$n.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "example: image_T$n.png is not a PNG file"
done

# Faulty parameter files: a message naming what is wrong, a non-zero status,
# no hang. Each case: name | par file writer arguments | program argument | pattern.
cases=(
  "misspelt key|geometry=nxtott=5|par|namelist geometry, line [0-9]+: .*nxtott"
  "missing group|geometry=-|par|^ERROR namelist geometry not found$"
  "bad value|geometry=nxtot='abc'|par|namelist geometry, line [0-9]+: .*nxtot"
  "index out of bounds|geometry=aspect_ratio(3)=1.0|par|namelist geometry, line [0-9]+: .*aspect_ratio"
  "broken syntax|timein=nsteps = = 5|par|namelist timein, line [0-9]+"
  "missing file||nosuch.par|nosuch.par"
  "missing defaults file|switches=verbose=T|withdefaults|nodefaults.par"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r name body arg pattern <<< "$c"
    d="$scratch/fault$np.$i"; mkdir -p "$d"; i=$((i + 1))
    if [ -n "$body" ]; then write_par "$d/par" "$body"; else write_par "$d/par"; fi
    printf "&default_parameters_parfile par_name_defaultparameters='nodefaults.par' /\n" > "$d/withdefaults"
    run_in "$d" "$np" "$arg"
    if [ "$status" = 0 ] || [ "$status" = 124 ]; then
      fail "$name, np=$np: status $status"
    fi
    grep -Eq -- "$pattern" "$d/log" || { fail "$name, np=$np: no message matching '$pattern'"; cat "$d/log"; }
    grep -qF "Checking parameters" "$d/log" && fail "$name, np=$np: went on to the checks"
  done
done

finish startup
