#!/usr/bin/env bash
# A run with tracers continued from its last frame: the continued run, on
# another process count, reads the tracer file back and holds the very
# tracers that were written (start positions, positions, masses, every slot
# to the single precision of the file) and the composition field built
# from them; a tracer file cut short is refused with its name.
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

# The composition of a continued run: a primordial layer stopped on one
# process count and continued on the other gives the composition field of
# a continuation on the first count (both built from the same stored
# records) to the rounding of the field file, and that of the frame it
# continued from to the single precision of the records. The fields are read
# with the program's own field-file reader.
: "${ORVANE_TOOL_FIELD_DIFF:?}"
# Largest difference of two "_prm" frames, after the reader found the
# running grid in both files.
prm_diff() {
  local out; out=$("$ORVANE_TOOL_FIELD_DIFF" 16 1 16 _prm "$1" "$2" "$3" "$4") || { echo "reader failed"; return; }
  [ "$(grep -c '^ *Identical input grid' <<< "$out")" = 2 ] || { echo "grid interpolated"; return; }
  awk '/^cells / { if ($2 != 256 || $4 < 0.1) print "empty field"; else print $6 }' <<< "$out"
}
within() { awk -v d="$1" -v l="$2" 'BEGIN { exit !(d ~ /^[0-9.eE+-]+$/ && d + 0 <= l) }'; }
if [ "$np_second" != 0 ]; then
  for pair in "0 4" "4 0"; do
    read -r np_a np_b <<< "$pair"
    p="$scratch/prm$np_a"; mkdir -p "$p"
    write_tracer_par "$p/par" "timein=nsteps=2, nwrite=2" "ioin=primordial_write=.true." \
      "tracersin=primordial_layer=.true., d_primordial=0.3"
    run_in "$p" "$np_a"
    [ "$status" = 0 ] || { fail "primordial, np=$np_a: status $status"; cat "$p/log"; continue; }
    cp -r "$p" "$p.same"
    for run in "$p $np_b" "$p.same $np_a"; do
      read -r dir np <<< "$run"
      write_tracer_par "$dir/par" "timein=nsteps=4, nwrite=2" "ioin=primordial_write=.true." \
        "tracersin=primordial_layer=.true., d_primordial=0.3" "switches=try_continue=.true."
      run_in "$dir" "$np"
      [ "$status" = 0 ] || { fail "primordial continued on np=$np: status $status"; cat "$dir/log"; }
    done
    d_same=$(prm_diff "$p/run" 2 "$p.same/run" 2)
    within "$d_same" 1e-6 || fail "np=$np_a to $np_b: composition differs from the same records read on np=$np_a: $d_same"
    d_frame=$(prm_diff "$p/run" 2 "$p/run" 1)
    within "$d_frame" 2e-6 || fail "np=$np_a to $np_b: composition differs from the frame continued from: $d_frame"
    echo "primordial np=$np_a to $np_b: $d_same (same records), $d_frame (frame 1)"
  done
fi

# A tracer file cut short in its records.
c="$scratch/cut"
size=$(stat -c %s "$c/run_tra00001")
head -c $((size - 10)) "$c/run_tra00001" > "$c/short" && mv "$c/short" "$c/run_tra00001"
write_tracer_par "$c/par" "timein=nsteps=4, nwrite=2" "switches=try_continue=.true."
run_in "$c" "$np_second"
refused "$c" "truncated tracer file" "is truncated" 1
grep -q 'is truncated.* : run_tra00001$' "$c/log" || fail "truncated tracer file not named"

finish tracer_continuation
