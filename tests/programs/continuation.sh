#!/usr/bin/env bash
# Frames and continued runs of the real programs: a run writes its "_t"
# frame files (no temporary file left); a continued run on another process
# count finds the last frame, takes its step, skips rewriting it and goes on
# with the next frame number, its time series continuing the earlier one;
# an unfinished frame (the temporary file a killed writer leaves) is not
# taken; a continued run onto a finer grid interpolates; a damaged last
# frame ends the run with the file named, on one and on four processes; a
# run killed while it writes a frame leaves the previous frame as the last
# complete one, and the continued run starts from it.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

np_first=0
np_second=0
if mpi_available; then np_second=4; else echo "no MPI program: one-process runs only"; fi

# The uninterrupted run of six steps, and a run of four steps continued to six.
d="$scratch/whole"; mkdir -p "$d"
write_perturbed_par "$d/par" "timein=nsteps=6, nwrite=2"
run_in "$d" "$np_first"
[ "$status" = 0 ] || { fail "uninterrupted run: status $status"; cat "$d/log"; }

c="$scratch/cont"; mkdir -p "$c"
write_perturbed_par "$c/par" "timein=nsteps=4, nwrite=2"
run_in "$c" "$np_first"
[ "$status" = 0 ] || { fail "first part: status $status"; cat "$c/log"; }
for f in run_t00000 run_t00001 run_t00002; do [ -f "$c/$f" ] || fail "first part: $f missing"; done
ls "$c" | grep -q '\.tmp$' && fail "first part: a temporary file is left"
# The frame files hold their step: word 2*nztot+14 of a 16x1x16 file.
step_of() { od -An -t d4 -j $(( (13 + 2 * 16) * 4 )) -N 4 "$1" | tr -d ' '; }
[ "$(step_of "$c/run_t00002")" = 4 ] || fail "frame 2 does not hold step 4"

# A killed writer leaves its temporary file: it is not a frame.
head -c 100 "$c/run_t00002" > "$c/run_t00003.tmp"
cp -r "$c" "$scratch/damaged"

write_perturbed_par "$c/par" "timein=nsteps=6, nwrite=2" "switches=try_continue=.true."
run_in "$c" "$np_second"
[ "$status" = 0 ] || { fail "continued run: status $status"; cat "$c/log"; }
in_order "$c/log" "  Searching for continuation file (old format)" "    found - frame number            2" \
  " Opening file :run_t00002" "Identical input grid" "Starting step, time, botT :            4" \
  "--------Writing frame #            3" || fail "continued run: console sequence"
[ "$(grep -c -- '--------Writing frame #' "$c/log")" = 1 ] || fail "continued run rewrote the frame it started from"
[ "$(step_of "$c/run_t00003")" = 6 ] || fail "frame 3 does not hold step 6"
[ "$(tail -n +2 "$c/run_time.dat" | awk '{print $1}' | tr '\n' ' ')" = "0 1 2 3 4 5 6 " ] ||
  fail "continued time series: $(tail -n +2 "$c/run_time.dat" | awk '{print $1}' | tr '\n' ' ')"
# Step, time and the temperature extremes and mean of every row equal the
# uninterrupted run's to the rounding of the single-precision frame it read
# (relative 1e-6; the time-step doubling cap does not bind in these steps).
# The flow and the wall fluxes are not compared: the frame rounds a
# temperature of about 300 (topt_val keeps its default in this
# non-dimensional run) to 3e-5, which moves them by about 1e-4 after the
# restart; the time is not moved, as the diffusive limit sets every step.
same_series() {
  paste "$1" "$2" | awk 'NR == 1 { next }
    { n = NF / 2; for (c = 1; c <= 7; c++) { if (c == 3 || c == 4) continue
        a = $c; b = $(c + n); d = a - b; if (d < 0) d = -d; m = a < 0 ? -a : a
        if (d > 1e-6 * m + 1e-30) { print "row " NR - 1 ", column " c ": " a " against " b; bad = 1 } } }
    END { exit bad }'
}
same_series "$d/run_time.dat" "$c/run_time.dat" || fail "continued time series differs from the uninterrupted one"

# Onto a finer grid: the frame is interpolated.
f="$scratch/finer"; cp -r "$scratch/damaged" "$f"
write_par "$f/par" "geometry=shape='cartesian', nxtot=32, nytot=1, nztot=16, aspect_ratio=1.0,1.0" \
  "ioin=output_file_stem='run'" "timein=nsteps=5, nwrite=2" "switches=try_continue=.true."
run_in "$f" "$np_second"
[ "$status" = 0 ] || { fail "finer grid: status $status"; cat "$f/log"; }
in_order "$f/log" "    found - frame number            2" "Different input grid: interpolating" \
  "Starting step, time, botT :            4" || fail "finer grid: console sequence"

# Damaged last frames: truncated, wrong magic number, a header claiming more
# than the file holds, a value that is not a number (all bits set in the
# last 8 bytes); refused with the file named, without a hang.
damage() {
  local file="$1" how="$2"
  case "$how" in
    truncated) truncate -s -8 "$file" ;;
    magic) printf '\x4d\x00\x00\x00' | dd of="$file" bs=1 seek=0 conv=notrunc status=none ;;
    claims) printf '\x00\x01\x00\x00' | dd of="$file" bs=1 seek=4 conv=notrunc status=none ;;
    nan) printf '\xff\xff\xff\xff\xff\xff\xff\xff' |
      dd of="$file" bs=1 seek=$(($(stat -c %s "$file") - 8)) conv=notrunc status=none ;;
  esac
}
messages=(truncated="header announces" magic="Input file type not recognised" claims="header announces"
          nan="holds a value that is not a number")
for np in 0 "$np_second"; do
  for m in "${messages[@]}"; do
    how="${m%%=*}" text="${m#*=}"
    e="$scratch/bad$np$how"; cp -r "$scratch/damaged" "$e"
    damage "$e/run_t00002" "$how"
    write_perturbed_par "$e/par" "timein=nsteps=6" "switches=try_continue=.true."
    run_in "$e" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$how frame, np=$np: status $status"
    grep -q "$text.*run_t00002" "$e/log" || { fail "$how frame, np=$np: message"; tail -5 "$e/log"; }
  done
done

# Killed while it writes a frame: a pipe that nobody reads stands where frame
# 2's temperature file is written, so the writer blocks inside that frame
# (the file is larger than the pipe holds) and is killed there. Frame 1 is
# then the last complete one, and the continued run starts from it.
k="$scratch/killed"; mkdir -p "$k"
big=("geometry=shape='cartesian', nxtot=256, nytot=1, nztot=128, aspect_ratio=2.0,1.0" "ioin=output_file_stem='run'")
write_par "$k/par" "${big[@]}" "timein=nsteps=4, nwrite=2"
mkfifo "$k/run_t00002.tmp"
exec 3<> "$k/run_t00002.tmp"
(cd "$k" && exec "$ORVANE_SERIAL" par 3<&-) > "$k/log" 2>&1 < /dev/null &
writer=$!
for _ in $(seq 600); do
  ls -l /proc/$writer/fd 2>/dev/null | grep -q 'run_t00002.tmp' && break
  kill -0 $writer 2>/dev/null || break
  sleep 0.1
done
ls -l /proc/$writer/fd 2>/dev/null | grep -q 'run_t00002.tmp' || fail "killed run: the frame writer never reached frame 2"
kill -KILL $writer; wait $writer 2>/dev/null
exec 3<&-
[ -e "$k/run_t00002" ] && fail "killed run: frame 2 exists although its writer was killed"
# What a writer killed part-way leaves: a temporary file.
rm -f "$k/run_t00002.tmp"; head -c 4000 "$k/run_t00001" > "$k/run_t00002.tmp"
write_par "$k/par" "${big[@]}" "timein=nsteps=4, nwrite=2" "switches=try_continue=.true."
run_in "$k" "$np_second"
[ "$status" = 0 ] || { fail "continued after the kill: status $status"; cat "$k/log"; }
in_order "$k/log" "    found - frame number            1" "Starting step, time, botT :            2" \
  "--------Writing frame #            2" || fail "continued after the kill: console sequence"
[ "$(od -An -t d4 -j $(( (13 + 2 * 128) * 4 )) -N 4 "$k/run_t00002" | tr -d ' ')" = 4 ] ||
  fail "continued after the kill: frame 2 does not hold step 4"
ls "$k" | grep -q '\.tmp$' && fail "continued after the kill: a temporary file is left"

# A run with a composition field on the grid (no tracers) keeps it in its
# "_c" frames, so a continued run reads it back: the composition mean of
# every step equals the uninterrupted run's to the single-precision frame.
comp_par() {
  write_par "$1" "geometry=shape='cartesian', nxtot=16, nytot=1, nztot=16, aspect_ratio=1.0,1.0" \
    "switches=composition=.true., dimensional_units=.false." "boundaries=topt_val=0.0, bott_val=1.0" \
    "t_init=imode_t='conductive'" "compin=imode_comp='sphere', zcomp=0.5, dzcomp=0.3, ra_comp=2e4" \
    "ioin=output_file_stem='run', c_write=.true." "${@:2}"
}
d="$scratch/compwhole"; mkdir -p "$d"
comp_par "$d/par" "timein=nsteps=4, nwrite=2"
run_in "$d" "$np_first"
[ "$status" = 0 ] || { fail "composition, uninterrupted: status $status"; tail -20 "$d/log"; }
c="$scratch/compcont"; mkdir -p "$c"
comp_par "$c/par" "timein=nsteps=2, nwrite=2"
run_in "$c" "$np_first"
[ -f "$c/run_c00001" ] || fail "composition: no _c frame written"
comp_par "$c/par" "timein=nsteps=4, nwrite=2" "switches=try_continue=.true."
run_in "$c" "$np_second"
[ "$status" = 0 ] || { fail "composition, continued: status $status"; tail -20 "$c/log"; }
grep -q "Opening file :run_c00001" "$c/log" || fail "composition, continued: _c frame not read"
paste <(awk 'NR > 1 { print $1, $18 }' "$d/run_time.dat") <(awk 'NR > 1 { print $1, $18 }' "$c/run_time.dat") |
  awk '$1 != $3 || ($2 - $4) > 1e-6 * $2 || ($4 - $2) > 1e-6 * $2 { bad = 1 } END { exit bad || NR != 5 }' ||
  fail "composition, continued: mean composition differs from the uninterrupted run"

finish continuation
