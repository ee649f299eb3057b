#!/usr/bin/env bash
# A run with tracers continued from its last frame: the continued run, on
# another process count, reads the tracer file back and holds the very
# tracers that were written (start positions, positions, masses, every slot
# to the single precision of the file); a tracer file cut short is refused
# with its name.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# Next to no buoyancy: the flow moves the tracers by far less than the
# rounding of the file, so the tracers of the next frame are those
# the continued run read.
write_tracer_par() {
  write_small_par "$1" "switches=tracers=.true., dimensional_units=.false." "refstate=ra0=1.0e-9" \
    "t_init=imode_t='bmB4'" "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." \
    "tracersin=ntracers=300, imode_tra='even+ran', tracers_recstartpos=.true." "${@:2}"
}

# The records of a tracer file as hexadecimal words, one tracer a line,
# sorted: a file of one block, Cartesian, without trace elements, whose
# header is ten words and the 16-byte slot names.
records() {
  local nt; nt=$(od -An -t d4 -j 20 -N 4 "$1" | tr -d ' ')
  od -An -v -t x4 -w$((4 * nt)) -j $((40 + 16 * nt)) "$1" | sort
}

np_first=0
np_second=0
if mpi_available; then np_second=4; else echo "no MPI program: one-process runs only"; fi

d="$scratch/cont"; mkdir -p "$d"
write_tracer_par "$d/par" "timein=nsteps=2, nwrite=2"
run_in "$d" "$np_first"
[ "$status" = 0 ] || { fail "first part: status $status"; cat "$d/log"; }
[ -f "$d/run_tra00001" ] || fail "first part: no tracer file of frame 1"
cp -r "$d" "$scratch/cut"

write_tracer_par "$d/par" "timein=nsteps=4, nwrite=2" "switches=try_continue=.true."
run_in "$d" "$np_second"
[ "$status" = 0 ] || { fail "continued run: status $status"; cat "$d/log"; }
in_order "$d/log" "    found - frame number            1" "Reading from file" "Input file is 32-bit" \
  "Each tracer contains:" " Total number of tracers initialized =" "--------Writing frame #            2" ||
  fail "continued run: console sequence"
[ -f "$d/run_tra00002" ] || fail "continued run: no tracer file of frame 2"
n1=$(records "$d/run_tra00001" | wc -l)
[ "$n1" -gt 0 ] || fail "no tracer records in frame 1"
cmp -s <(records "$d/run_tra00001") <(records "$d/run_tra00002") ||
  fail "the continued run holds other tracers than it read ($n1 written)"

# A tracer file cut short in its records.
c="$scratch/cut"
size=$(stat -c %s "$c/run_tra00001")
head -c $((size - 10)) "$c/run_tra00001" > "$c/short" && mv "$c/short" "$c/run_tra00001"
write_tracer_par "$c/par" "timein=nsteps=4, nwrite=2" "switches=try_continue=.true."
run_in "$c" "$np_second"
refused "$c" "truncated tracer file" "is truncated" 1
grep -q 'is truncated.* : run_tra00001$' "$c/log" || fail "truncated tracer file not named"

finish tracer_continuation
