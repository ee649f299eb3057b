#!/usr/bin/env bash
# One run at a time per output stem: while a run holds its stem, a second run
# on that stem (one or four processes, with overwrite_old_files on) stops at
# once naming the stem and the lock file, and the first run's files stay
# whole; a lock left by a killed run does not block the next run.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

d="$scratch/stem"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=1000000" "ioin=overwrite_old_files=.true."
write_small_par "$d/second" "timein=nsteps=5" "ioin=overwrite_old_files=.true."
(cd "$d" && exec "$ORVANE_SERIAL" par) > "$d/first.log" 2>&1 < /dev/null &
first=$!
# The first run holds the stem once its time series has rows.
for _ in $(seq 100); do
  [ "$(wc -l < "$d/run_time.dat" 2>/dev/null || echo 0)" -gt 2 ] && break
  sleep 0.1
done
cp "$d/run_parameters.dat" "$d/echo_before"

for np in "${layouts[@]}"; do
  run_in "$d" "$np" second < /dev/null
  mv "$d/log" "$d/log$np"; cp "$d/log$np" "$d/log"
  refused "$d" "second run, np=$np" "ERROR: output stem run is in use by another run (lock file run.lock is locked)" 1
done
kill -0 "$first" 2>/dev/null || fail "the first run ended before the second one was tried"

# The first run's files: its echo untouched, its time series one header and
# whole rows of consecutive steps.
cmp -s "$d/echo_before" "$d/run_parameters.dat" || fail "the echo of the first run was rewritten"
awk 'NR == 1 { if ($1 != "istep") bad = 1; next }
     NF > 0 { if (n == 0) n = NF; else if (NF != n) bad = 1; if ($1 != NR - 2) bad = 1 }
     END { exit bad }' <(head -n -1 "$d/run_time.dat") || fail "the time series of the first run is torn or out of order"

# Killed, the first run leaves its lock file but no lock.
kill -KILL "$first"; wait "$first" 2>/dev/null
[ -e "$d/run.lock" ] || fail "no lock file was left"
run_in "$d" 0 second < /dev/null
[ "$status" = 0 ] || { fail "run after a killed run: status $status"; cat "$d/log"; }

finish fault_stem_lock
