#!/usr/bin/env bash
# The history of a run that was stopped and continued: after a kill while a
# frame is written (one and four processes) or a full disk, the continued
# run cuts the time series and the profiles back to its restart frame, so
# that they hold every step once and in order, a profile block for every
# frame, and the values of the uninterrupted run; a continued run in a
# folder that an earlier run left frames in starts from its own run's
# newest frame, or is refused when it has none; a run that ends on its step
# count writes a frame there, from which a continuation starts.
#
# The stops are reproducible: a file-size limit (ulimit -f) ends the run in
# the write that crosses it, either by the signal SIGXFSZ (a kill part-way
# through the write) or, with that signal ignored, by the write's error
# (what a full disk does).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# Convection from a perturbed start with walls at 0 and 1: the
# single-precision frame rounds the temperatures to 6e-8.
write_history_par() {
  local file="$1"; shift
  write_perturbed_par "$file" "boundaries=topt_val=0.0, bott_val=1.0" "$@"
}

np_mpi=0
if mpi_available; then np_mpi=4; else echo "no MPI program: one-process runs only"; fi

# run_limited DIR NP KB HOW : the run in DIR on NP processes, where process
# 0 (which alone writes files) has every file it writes limited to KB
# kilobytes; HOW "kill": the write that crosses the limit kills it; "full":
# the write fails as on a full disk. The console goes through a pipe, which
# the limit does not touch; the other processes are not limited (their
# shared-memory files would cross it), and all talk over TCP so that process
# 0 makes no shared-memory file either. Status in $status.
limit='if [ "${OMPI_COMM_WORLD_RANK:-${PMI_RANK:-0}}" = 0 ]; then
  [ "$HOW" = full ] && trap "" XFSZ; ulimit -f "$KB"; fi; exec "$@"'
run_limited() {
  local dir="$1" np="$2" cmd
  if [ "$np" = 0 ]; then cmd=(bash -c "$limit" limited "$ORVANE_SERIAL" par)
  else cmd=($MPIRUN --mca btl self,tcp -np "$np" bash -c "$limit" limited "$ORVANE" par); fi
  (cd "$dir" && KB="$3" HOW="$4" exec timeout "$mpi_run_limit" "${cmd[@]}") 2>&1 | cat > "$dir/log"
  status=${PIPESTATUS[0]}
}

# The step of a frame file: word 2*nztot+14 of a 16x1x16 file.
step_of() { od -An -t d4 -j $(( (13 + 2 * 16) * 4 )) -N 4 "$1" | tr -d ' '; }

# history_holds DIR LABEL LAST : the time series of DIR holds the steps 0 to
# LAST once each and in order; the profiles hold one complete block (16
# layers) per frame file, at its step, in order.
history_holds() {
  local dir="$1" label="$2" last="$3" want got f
  want=$(seq -s ' ' 0 "$last")
  got=$(awk 'NR > 1 { printf "%s%s", sep, $1; sep = " " }' "$dir/run_time.dat")
  [ "$got" = "$want" ] || fail "$label: time series steps $got"
  want=$(for f in "$dir"/run_t[0-9][0-9][0-9][0-9][0-9]; do step_of "$f"; done | tr '\n' ' ')
  got=$(awk '/^\*+step:/ { if (n != "" && n != 16) print "cut"; sub(/.*step:/, ""); printf "%s ", $1; n = 0; next }
             NF { n++ } END { if (n != 16) print "cut" }' "$dir/run_rprof.dat")
  [ "$got" = "$want" ] || fail "$label: profile blocks at steps $got, frames at $want"
}

# same_values A B LABEL : the rows of equal step of the time series A and B
# agree in step, time and the diagnostics up to Nu_bot to 1e-4 (relative;
# 1e-9 absolute for values near zero).
same_values() {
  paste "$1" "$2" | awk -v label="$3" 'NR == 1 { next }
    { n = NF / 2; for (c = 1; c <= 16; c++) { a = $c; b = $(c + n); d = a - b; if (d < 0) d = -d
        m = a < 0 ? -a : a; if (d > 1e-4 * m + 1e-9) { print label ": row " NR - 1 ", column " c ": " a " against " b; bad = 1 } } }
    END { exit bad }' || fail "$3: values differ from the uninterrupted run"
}

# The uninterrupted run: frames at steps 0, 3, 6, 9, 12.
whole="$scratch/whole"; mkdir -p "$whole"
write_history_par "$whole/par" "timein=nsteps=12, nwrite=3"
run_in "$whole" 0
[ "$status" = 0 ] || { fail "uninterrupted run: status $status"; cat "$whole/log"; }
history_holds "$whole" "uninterrupted run" 12

# Stops: HOW, processes, limit in KB. The parameter echo (17 KB) fits every
# limit; the profiles (12 KB a block) cross 20 KB in the block of step 3,
# 30 KB in that of step 6, 45 KB in that of step 9: the kills come while
# that frame is written, the full disk fails its block (before the frame's
# field files, so the frame is left incomplete). With frames at steps 0
# and 12 only, the time series (444 bytes a row) crosses 20 KB at step 42.
for s in "kill 0 30" "kill $np_mpi 45" "full 0 20" "full $np_mpi 30" "full 0 45" "series 0 20"; do
  read -r how np kb <<< "$s"
  label="$how at $kb KB, np=$np"
  d="$scratch/$how$np$kb"; mkdir -p "$d"
  last=12 nwrite=3
  if [ "$how" = series ]; then how=full last=60 nwrite=100; fi
  write_history_par "$d/par" "timein=nsteps=$last, nwrite=$nwrite"
  run_limited "$d" "$np" "$kb" "$how"
  [ "$status" != 0 ] || { fail "$label: the run was not stopped"; continue; }
  [ "$how" = full ] && { grep -qE "ERROR (writing|closing) file run_" "$d/log" || { fail "$label: no write error"; tail -3 "$d/log"; }; }
  write_history_par "$d/par" "timein=nsteps=$last, nwrite=$nwrite" "switches=try_continue=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "$label, continued: status $status"; tail -20 "$d/log"; continue; }
  grep -q "run_time.dat: dropped .* after restart frame" "$d/log" || fail "$label: no line on the rows dropped"
  history_holds "$d" "$label" "$last"
  [ "$last" = 12 ] && same_values "$whole/run_time.dat" "$d/run_time.dat" "$label"
done

# A folder that an earlier run left frames in. The first run writes frames
# 0 to 4 (steps 0 to 12); a fresh run in the same folder (overwrite on)
# replaces its time series and frames 0 to 2: with nsteps 6 its own frames
# end at step 6; with nwrite 6 and a shorter time step at step 12, where
# frame 4 of the first run holds another time. The continued run starts
# from frame 2, its own newest, not from frame 4, and replaces the earlier
# run's frames as it goes. With a time series that no frame matches it is
# refused. Cases: kind, step of frame 2, last step of the continued run.
for c in "nsteps 6 12" "time 12 24" "none 6 9"; do
  read -r kind step last <<< "$c"
  why="no row of step 12 (its last row is step 6)"
  [ "$kind" = time ] && why="time "
  d="$scratch/stale$kind"; mkdir -p "$d"
  write_history_par "$d/par" "timein=nsteps=12, nwrite=3"
  run_in "$d" 0
  second="nwrite=3"
  [ "$kind" = time ] && second="nwrite=6, alpha_diff=0.5"
  write_history_par "$d/par" "timein=nsteps=$step, $second" "ioin=output_file_stem='run', overwrite_old_files=.true."
  run_in "$d" 0
  [ "$kind" = none ] && head -1 "$d/run_time.dat" > "$d/header" && mv "$d/header" "$d/run_time.dat"
  write_history_par "$d/par" "timein=nsteps=$last, $second" "switches=try_continue=.true."
  run_in "$d" "$np_mpi"
  if [ "$kind" = none ]; then
    refused "$d" "no frame of this run" "ERROR: frame 4 (step 12) is not this run's"
    grep -q "switch try_continue off" "$d/log" || fail "no frame of this run: nothing said on what to remove"
    continue
  fi
  [ "$status" = 0 ] || { fail "stale frames ($kind): status $status"; tail -20 "$d/log"; continue; }
  in_order "$d/log" "    found - frame number            4" \
    "WARNING: frame 4 (step 12) is not this run's: run_time.dat has $why" \
    "Opening file :run_t00002" "$(printf 'Starting step, time, botT : %12s' "$step")" ||
    { fail "stale frames ($kind): console sequence"; grep -E "frame|Starting" "$d/log"; }
  grep -q "; continuing from frame 2 (step $step), the newest frame of this run. The files of frames 3 to 4 are" \
    "$d/log" || fail "stale frames ($kind): the frames are not named"
  history_holds "$d" "stale frames ($kind)" "$last"
done

# A run that ends on its step count writes a frame in its last step, and a
# continuation to a later step starts there.
d="$scratch/nsteps"; mkdir -p "$d"
write_history_par "$d/par" "timein=nsteps=7, nwrite=3"
run_in "$d" 0
grep -q "because required number of steps has been reached" "$d/log" || fail "nsteps: reason line"
[ -f "$d/run_t00003" ] && [ "$(step_of "$d/run_t00003")" = 7 ] || fail "nsteps: no frame at step 7"
write_history_par "$d/par" "timein=nsteps=10, nwrite=3" "switches=try_continue=.true."
run_in "$d" "$np_mpi"
[ "$status" = 0 ] || { fail "nsteps, continued: status $status"; tail -20 "$d/log"; }
in_order "$d/log" "    found - frame number            3" "Starting step, time, botT :            7" ||
  fail "nsteps, continued: console sequence"
grep -q "dropped" "$d/log" && fail "nsteps, continued: rows dropped after a complete run"
history_holds "$d" "nsteps, continued" 10

finish continuation_history
