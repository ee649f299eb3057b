#!/usr/bin/env bash
# Faults that must stop a run cleanly, each with a message that names the
# cause, and leave every file written before intact:
#  - full disk: the time series ends at its last complete row, and a
#    continued run drops a cut row instead of writing onto it;
#  - a tracer file with a value that is not a number (refused by record),
#    and one with tracers outside the domain or of negative mass (warned);
#  - extents whose cells the operator cannot use (named by key);
#  - a second writer of a running simulation's image stem, and the
#    post-processor beside it, refused by the stem lock.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); fi

# sums DIR : checksums of every file in DIR but the logs, the parameter files
# and the lock files, one a line.
sums() { (cd "$1" && find . -maxdepth 1 -type f ! -name 'log*' ! -name '*.log' ! -name 'par*' ! -name '*.lock' -print0 |
  sort -z | xargs -0 -r md5sum); }

# complete_rows FILE : FILE ends in a line end and every row after the
# header has the same number of fields.
complete_rows() {
  [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] &&
    awk 'NR > 1 && NF > 0 { if (n == 0) n = NF; else if (NF != n) bad = 1 } END { exit bad || n == 0 }' "$1"
}

# ---- Full disk: a small file system where one can be mounted, else a limit
# on the file size (the write then fails with "File too large").
disk="$scratch/disk"; mkdir -p "$disk"
mounted=0
first=""
# At the end, also when killed: the background run stopped, the file system
# unmounted.
trap '[ -z "$first" ] || kill -KILL "$first" 2>/dev/null; [ $mounted = 0 ] || umount "$disk"; rm -rf "$scratch"' EXIT
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then mounted=1; fi
write_small_par "$disk/par" "switches=quiet=.true., try_continue=.true." "timein=nsteps=100000, nwrite=100000"
# The log goes elsewhere: the full disk is the run's.
out="$scratch/disklog"; mkdir -p "$out"
if [ $mounted = 1 ]; then
  (cd "$disk" && timeout "$run_limit" "$ORVANE_SERIAL" par) > "$out/log" 2>&1
  status=$?
  reason="No space left on device"
else
  echo "no file system can be mounted here: the time series is limited by the file size instead"
  (cd "$disk" && ulimit -f 48 && trap '' XFSZ && exec timeout "$run_limit" "$ORVANE_SERIAL" par) > "$out/log" 2>&1
  status=$?
  reason="File too large"
fi
refused "$out" "full disk" "file run_time.dat: $reason"
complete_rows "$disk/run_time.dat" || { fail "full disk: the time series ends in a cut row"; tail -c 300 "$disk/run_time.dat"; }
# A cut row left behind (by an older program, or a power cut): the continued
# run drops it with a warning, cuts the series back to the step of its
# restart frame (frame 0, step 0) and writes whole rows after it.
[ $mounted = 1 ] && mount -o remount,size=4m "$disk"
rows=$(wc -l < "$disk/run_time.dat")
printf '%8d  1.2345' 77 >> "$disk/run_time.dat"
write_small_par "$disk/par" "switches=quiet=.true., try_continue=.true." "timein=nsteps=3, nwrite=100000"
run_in "$disk" 0
[ "$status" = 0 ] || { fail "continued after the full disk: status $status"; tail "$disk/log"; }
grep -q "WARNING: run_time.dat ended in a cut row of *16 *bytes, which is dropped" "$disk/log" ||
  fail "continued run: no warning about the cut row"
complete_rows "$disk/run_time.dat" || fail "continued run: the time series has a torn row"
[ "$(awk 'NR > 1 { printf "%s ", $1 }' "$disk/run_time.dat")" = "0 1 2 3 " ] ||
  fail "continued run: not the steps 0 to 3 once each after $rows lines"

# ---- Tracer files: one run writes frames 0 to 2; the cases damage copies of
# its last tracer file and continue from it.
src="$scratch/tracers"; mkdir -p "$src"
write_tracer_par "$src/par" "timein=nsteps=2"
run_in "$src" 0
[ "$status" = 0 ] || { fail "tracer run: status $status"; cat "$src/log"; }
# The records of a one-block Cartesian file without trace elements start
# after ten header words and the 16-byte slot names; slot 5 is the mass.
nt=$(od -An -t d4 -j 20 -N 4 "$src/run_tra00002" | tr -d ' ')
[ "$(dd if="$src/run_tra00002" bs=1 skip=$((36 + 16 * 4)) count=4 status=none)" = Mass ] ||
  fail "tracer file layout: slot 5 is not the mass"
# put WORD RECORD SLOT FILE : a 4-byte word (hexadecimal escapes) into a slot.
put() { printf "$1" | dd of="$4" bs=1 seek=$((40 + 16 * nt + 4 * (nt * ($2 - 1) + $3 - 1))) conv=notrunc status=none; }
for np in "${layouts[@]}"; do
  # A NaN mass in record 7.
  d="$scratch/nan$np"; cp -r "$src" "$d"
  put '\x00\x00\xc0\x7f' 7 5 "$d/run_tra00002"
  before=$(sums "$d")
  run_in "$d" "$np"
  refused "$d" "NaN tracer, np=$np" \
    "ERROR: tracer file holds a value that is not a number in record 7 (slot Mass) : run_tra00002"
  [ "$(sums "$d")" = "$before" ] || fail "NaN tracer, np=$np: files were changed"
  # Record 3 of negative mass, records 4 and 5 far outside the domain: read
  # with a warning each.
  d="$scratch/odd$np"; cp -r "$src" "$d"
  put '\x00\x00\x80\xbf' 3 5 "$d/run_tra00002"
  put '\x00\x00\x20\x41' 4 1 "$d/run_tra00002"
  put '\x00\x00\x20\xc1' 5 3 "$d/run_tra00002"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "odd tracers, np=$np: status $status"; tail "$d/log"; }
  grep -q "WARNING: tracer file run_tra00002 : *2 *tracers lie outside the domain and are left out" "$d/log" ||
    fail "odd tracers, np=$np: no warning about the tracers outside"
  grep -q "WARNING: tracer file run_tra00002 : *1 *tracers have a negative mass" "$d/log" ||
    fail "odd tracers, np=$np: no warning about the negative mass"
done

# ---- Extents the operator cannot use, named by key.
while IFS='|' read -r ar text; do
  d="$scratch/extent$ar"; mkdir -p "$d"
  write_small_par "$d/par" "geometry=aspect_ratio=$ar" "switches=dimensional_units=.false."
  run_in "$d" 0
  refused "$d" "aspect_ratio $ar" "$text"
  [ ! -e "$d/run_time.dat" ] || fail "aspect_ratio $ar: the run started"
done <<'EOF'
1e-300,1|ERROR: aspect_ratio(1) = 1e-300 with nxtot = 16 gives cells 6.25e-302 wide, a width the operator cannot use
1e+9,1|ERROR: aspect_ratio(1) = 1e+09 with nxtot = 16 and nztot = 16 give cells whose width and height differ by more than a factor 67108864
EOF

# ---- Writers beside a running simulation that draws images under the
# default image stem "image": a second run of another output stem drawing
# images, and the post-processor on the running simulation's parameters.
d="$scratch/beside"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=1000000, nwrite=20" "plot=t_plot=.true., imgtype='ppm'"
write_small_par "$d/second" "ioin=output_file_stem='other'" "timein=nsteps=5" "plot=t_plot=.true., imgtype='ppm'"
(cd "$d" && exec "$ORVANE_SERIAL" par) > "$d/first.log" 2>&1 < /dev/null &
first=$!
for _ in $(seq 300); do
  [ -e "$d/image_T00001.ppm" ] && break
  sleep 0.1
done
[ -e "$d/image_T00001.ppm" ] || fail "the first run drew no second image"
# The files written so far but those the run appends to: they must stay as they are.
before=$(sums "$d" | grep -v "run_time.dat\|run_rprof.dat")
while IFS='|' read -r label program text; do
  if [ "$program" = postpro ]; then run_postpro_in "$d" 0; else run_in "$d" 0 second; fi
  mv "$d/log" "$d/log.$program"; cp "$d/log.$program" "$d/log"
  refused "$d" "$label" "$text" 1
done <<'EOF'
second run drawing images|orvane|ERROR: output stem image is in use by another run (lock file image.lock is locked)
post-processor beside the run|postpro|ERROR: output stem run is in use by another run (lock file run.lock is locked)
EOF
kill -0 "$first" 2>/dev/null || fail "the first run ended before the others were tried"
kill -KILL "$first"; wait "$first" 2>/dev/null
changed=$(cd "$d" && md5sum -c --quiet <<< "$before" 2>&1)
[ -z "$changed" ] || fail "writers beside the run changed its files: $changed"
ls "$d" | grep -q "^other" && fail "the second run left files: $(ls "$d" | grep '^other')"

finish fault_writers
