# Shared pieces of the whole-program tests; sourced by each script.
# Needs ORVANE_SERIAL, ORVANE_POSTPRO_SERIAL and ORVANE_SOURCE; ORVANE,
# ORVANE_POSTPRO and MPIRUN when MPI is built.

: "${ORVANE_SERIAL:?}" "${ORVANE_SOURCE:?}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
# Seconds one run of a program may take before it counts as hung: a limit
# for hangs, not for slow machines. On two cores shared with a build, runs of
# one process take up to ten times as long as alone; runs of four processes
# that wait by yielding the core up to twenty times (a Yin-Yang run of 4 to
# 15 s alone passed 300 s there).
run_limit=300
mpi_run_limit=900
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

groups=(switches postprocessing geometry refstate boundaries t_init timein viscosity grainsize
        iteration multi ioin compin melt atm_stuff phase continents tracersin plot)

# write_par FILE [GROUP=TEXT]... : all 19 groups, TEXT inside GROUP;
# GROUP=- leaves the group out.
write_par() {
  local file="$1"; shift
  : > "$file"
  local g a
  for g in "${groups[@]}"; do
    local body="" skip=0
    for a in "$@"; do
      if [ "${a%%=*}" = "$g" ]; then
        [ "${a#*=}" = "-" ] && skip=1 || body+="  ${a#*=}"$'\n'
      fi
    done
    [ $skip = 1 ] && continue
    printf '&%s\n%s/\n' "$g" "$body" >> "$file"
  done
}

# write_small_par FILE [GROUP=TEXT]... : as write_par, for a 16x1x16 box
# with the output stem "run" unless the arguments say otherwise.
write_small_par() {
  local file="$1"; shift
  write_par "$file" "geometry=shape='cartesian', nxtot=16, nytot=1, nztot=16, aspect_ratio=1.0,1.0" \
    "ioin=output_file_stem='run'" "$@"
}

# write_perturbed_par FILE [GROUP=TEXT]... : as write_small_par, for
# non-dimensional convection from a perturbed start (Ra 1e4, constant
# viscosity): its flow is set by the perturbation, not by rounding, so a
# continued run can reproduce it.
write_perturbed_par() {
  local file="$1"; shift
  write_small_par "$file" "switches=dimensional_units=.false." "t_init=imode_t='bmB4'" \
    "refstate=ra0=1.0e4" "viscosity=ietalaw=0" "$@"
}

# run_in DIR NP [ARGS...] : runs the program in DIR on NP processes (0 = the
# single-process program), by default on the file "par"; output in DIR/log,
# status in $status.
run_in() {
  local dir="$1" np="$2"; shift 2
  [ $# -gt 0 ] || set -- par
  run_program_in "$ORVANE_SERIAL" "${ORVANE:-}" "$dir" "$np" "$@"
}

# run_postpro_in DIR NP : runs the post-processor (which always reads "par")
# in DIR on NP processes (0 = the single-process program); as run_in.
run_postpro_in() {
  : "${ORVANE_POSTPRO_SERIAL:?}"
  run_program_in "$ORVANE_POSTPRO_SERIAL" "${ORVANE_POSTPRO:-}" "$1" "$2"
}

# run_program_in SERIAL MPI DIR NP [ARGS...] : runs SERIAL (NP = 0) or MPI
# on NP processes in DIR with ARGS; output in DIR/log, status in $status.
run_program_in() {
  local serial="$1" mpi="$2" dir="$3" np="$4"; shift 4
  if [ "$np" = 0 ]; then
    (cd "$dir" && timeout "$run_limit" "$serial" "$@") > "$dir/log" 2>&1
    status=$?
  else
    # The launcher forwards each process's output in pieces of a few
    # kilobytes, so another process's lines can land inside a line: the log
    # is each process's own output (standard error merged into standard
    # output where it was written), process 0 first, with the launcher's
    # view beside the folder in case no process wrote anything.
    local ranks="$dir.ranks"
    rm -rf "$ranks"
    (cd "$dir" && timeout "$mpi_run_limit" $MPIRUN --merge-stderr-to-stdout --output-filename "$ranks" \
      -np "$np" "$mpi" "$@") > "$dir.launcher" 2>&1 &
    local run=$!
    stacks_before_limit "$run" "$dir" "$mpi" > /dev/null 2>&1 &
    local watcher=$!
    wait "$run"
    status=$?
    { kill "$watcher"; wait "$watcher"; } 2> /dev/null
    local r outputs=()
    for ((r = 0; r < np; r++)); do
      [ -f "$ranks/1/rank.$r/stdout" ] && outputs+=("$ranks/1/rank.$r/stdout")
    done
    if [ ${#outputs[@]} -gt 0 ]; then cat "${outputs[@]}" > "$dir/log"; else cp "$dir.launcher" "$dir/log"; fi
    if [ "$status" = 124 ] && [ -s "$dir/stacks" ]; then
      echo "a run on $np processes in $dir reached the limit of $mpi_run_limit s; its stacks:"
      cat "$dir/stacks"
    fi
  fi
}

# stacks_before_limit PID DIR PROGRAM : while the run PID lasts, and shortly
# before its limit, writes the stacks of every PROGRAM process working in DIR
# to DIR/stacks (when gdb is there), so that a hang shows where it waits.
stacks_before_limit() {
  local run="$1" dir="$2" program="$3" i p
  for ((i = 0; i < mpi_run_limit - 20; i++)); do
    sleep 1
    kill -0 "$run" 2> /dev/null || return 0
  done
  command -v gdb > /dev/null || return 0
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/cwd")" = "$dir" ] && [ "$(readlink "$p/exe")" = "$(readlink -f "$program")" ] || continue
    { echo "--- process ${p#/proc/}"
      gdb -p "${p#/proc/}" -batch -ex "thread apply all bt" 2>&1 | grep -E '^(#|Thread)'; } >> "$dir/stacks"
  done
}

# mpi_available: the MPI program can be run.
mpi_available() { [ -n "${ORVANE:-}" ] && [ -n "${MPIRUN:-}" ]; }

# in_order LOG TEXT... : every fixed text occurs in LOG, in this order.
in_order() {
  local log="$1"; shift
  awk -v n="$#" 'BEGIN { for (i = 1; i < ARGC; i++) want[i] = ARGV[i]; ARGC = 1; k = 1 }
    k <= n && index($0, want[k]) { k++ }
    END { if (k <= n) { print "missing or out of order: " want[k]; exit 1 } }' "$@" < "$log"
}

# finish NAME : exit status and summary of the script.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1: all cases passed"
}

# line_of FILE TEXT : number of the first line of FILE that contains TEXT.
line_of() { grep -n -F -- "$2" "$1" | head -1 | cut -d: -f1; }

# refused DIR LABEL TEXT [TIMES] : the run in DIR ended with a non-zero
# status inside the time limit, and its log holds a line containing TEXT
# (TIMES times when given, else at least once).
refused() {
  local dir="$1" label="$2" text="$3" times="${4:-}"
  if [ "$status" = 0 ] || [ "$status" = 124 ]; then
    fail "$label: status $status"; cat "$dir/log"; return
  fi
  local n; n=$(grep -cF -- "$text" "$dir/log")
  if [ -n "$times" ] && [ "$n" != "$times" ]; then
    fail "$label: '$text' written $n times, not $times"; cat "$dir/log"
  elif [ "$n" = 0 ]; then
    fail "$label: no line with '$text'"; cat "$dir/log"
  fi
}

# write_tracer_par FILE [GROUP=TEXT]... : as write_small_par, for 3000
# tracers in a flow too weak to move them (ra0 1e-9), non-dimensional,
# continuing from the last frame and writing tracer files under "run".
write_tracer_par() {
  write_small_par "$1" "switches=tracers=.true., dimensional_units=.false., try_continue=.true." \
    "refstate=ra0=1.0e-9" "t_init=imode_t='bmB4'" "ioin=output_file_stem='run', tra_write=.true." \
    "tracersin=ntracers=3000, imode_tra='even+ran'" "${@:2}"
}

# refused_settings NP NAME CASE... : each CASE "SETTINGS|TEXT" (SETTINGS:
# GROUP=TEXT items separated by ';') is a run of two steps of a small box
# on NP processes, in $scratch/NAME<NP>.<i>, that must be refused before any
# time series with exactly one line holding TEXT. On several processes only
# the first two cases run: every process holds the same values.
refused_settings() {
  local np="$1" name="$2"; shift 2
  local i=0 c setting text d
  local -a settings
  for c in "$@"; do
    [ "$np" != 0 ] && [ "$i" -ge 2 ] && break
    IFS='|' read -r setting text <<< "$c"
    IFS=';' read -r -a settings <<< "$setting"
    d="$scratch/$name$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "timein=nsteps=2" "${settings[@]}"
    run_in "$d" "$np" < /dev/null
    refused "$d" "$setting, np=$np" "$text" 1
    [ -e "$d/run_time.dat" ] && fail "$setting, np=$np: a time series was started"
  done
}
