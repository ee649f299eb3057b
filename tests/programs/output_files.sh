#!/usr/bin/env bash
# The output files as docs/output.md describes them: a reader written from
# that description alone (tests/tools/read_output.py, Python's standard
# library) reads the time series, the radial profiles, the temperature,
# velocity-pressure and heat-flux frame files and the tracer files of a
# short run with tracers, and finds them consistent with each other and with
# what the run printed, and their columns as the description names them;
# on one process and on four (the frame's process blocks split in x and z).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

if ! command -v python3 > /dev/null; then
  echo "python3 not found: the reader of the output files is not tried"
  finish output_files
  exit 0
fi
reader="$ORVANE_SOURCE/tests/tools/read_output.py"

layouts=(0)
if mpi_available; then layouts+=(4); fi
for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_par "$d/par" "geometry=shape='cartesian', nxtot=16, nytot=1, nztot=32, aspect_ratio=1.0,1.0" \
    "ioin=output_file_stem='run', tra_write=.true., vp_write=.true., heatflux_write=.true." \
    "switches=tracers=.true., dimensional_units=.false." "refstate=ra0=1.0e5" "viscosity=ietalaw=0" \
    "t_init=imode_t='conductive', amp_t=0.05" "boundaries=topt_val=0.0, bott_val=1.0" \
    "timein=nsteps=4, nwrite=2" "tracersin=ntracers=4000"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "np=$np: status $status"; tail -30 "$d/log"; continue; }
  python3 "$reader" check "$d" run "$d/log" > "$d/reader" 2>&1 || fail "np=$np: the reader disagrees"
  cat "$d/reader"
  [ "$(grep -c ': agree$' "$d/reader")" = 3 ] || fail "np=$np: not every frame was read"
done
finish output_files
