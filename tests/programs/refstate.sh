#!/usr/bin/env bash
# The reference state in the real programs: the summary of a non-dimensional
# Boussinesq box and of the dimensional defaults; the reference-state table
# of a compressible run with phase changes, written once by process 0 over a
# longer old file, identical on 1, 2 and 4 processes and on the
# single-process program.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(1 2 4); else echo "no MPI program: one-process runs only"; fi

d="$scratch/bous"; mkdir -p "$d"
write_small_par "$d/par" "switches=dimensional_units=.false." "boundaries=topT_val=0.0" "timein=nsteps=0"
run_in "$d" 0
[ "$status" = 0 ] || { fail "Boussinesq: status $status"; cat "$d/log"; }
in_order "$d/log" "************ Adiabatic reference state ***********" \
  " ---Using (Wendrusk, 1996) reference state" " System  1 olivine: 1 layers" "   Mean Di =  0.000000" \
  "    Top T bc & max possible T :      0.0000     1.0000" \
  " Bottom T bc & min possible T :      1.0000     0.0000" \
  " Conductive heat flux across mid-mantle  :   1.000" "Ref Adiabat: change =  0.000E+00" ||
  fail "Boussinesq: summary"

d="$scratch/dim"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=0"
run_in "$d" 0
[ "$status" = 0 ] || { fail "dimensional: status $status"; cat "$d/log"; }
in_order "$d/log" "    Top T bc & max possible T :    300.0000  2800.0000" \
  " Conductive heat flux across mid-mantle  :   2.595 mW/m^2" || fail "dimensional: summary"
tail -1 "$d/run_refstat.dat" | grep -q '9.355797E+10$' || fail "dimensional: CMB pressure of the adiabat"

for np in "${layouts[@]}"; do
  d="$scratch/table$np"; mkdir -p "$d"
  write_small_par "$d/par" "switches=dimensional_units=.false., compressible=.true., phase_changes=.true." \
    "boundaries=topT_val=0.0" "timein=nsteps=0" "refstate=rhoref_surf=8*1.0" \
    "phase=nphase=2, dp0(1,1)=0.7, dp0(2,1)=0.2, w_p(1,1)=0.05, w_p(2,1)=0.05, clap(1,1)=0.05, clap(2,1)=0.02, drho_p(1,1)=0.05, drho_p(2,1)=0.08, tp0(1,1)=0.7, tp0(2,1)=0.6"
  head -c 200000 /dev/zero | tr '\0' 'Q' > "$d/run_refstat.dat"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "table, np=$np: status $status"; cat "$d/log"; continue; }
  grep -q Q "$d/run_refstat.dat" && fail "table, np=$np: old contents survive"
  in_order "$d/run_refstat.dat" "LAYER:            1" "LAYER:            3" "ADIABAT:z" "COMBINED ADIABAT" ||
    fail "table, np=$np: sections"
  [ "$(grep -c 'Ref Adiabat: change' "$d/log")" -ge 2 ] || fail "table, np=$np: adiabat sweeps"
  if [ "$np" != 0 ]; then
    cmp -s "$d/run_refstat.dat" "$scratch/table0/run_refstat.dat" || fail "table, np=$np: differs from one process"
  fi
done

finish refstate
