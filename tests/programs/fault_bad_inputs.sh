#!/usr/bin/env bash
# Bad values that used to run on to NaN, a frozen clock or a wild
# allocation, and runs that would overwrite an earlier run's images, end
# with a line naming the key or the file (and the record):
#  - parameter values: viscosity cut-offs that are not positive or are
#    inverted, a dimensional reference viscosity that is not positive,
#    infinities, a curved shell whose bottom radius is all but zero, a
#    cubic vertical spacing refined beyond what the operator can resolve;
#  - damaged frames a run continues from: an infinite temperature, a time or
#    bottom temperature that is not a number in the header, and a huge
#    temperature that stops the model time from advancing;
#  - damaged tracer files: a count far beyond the file's length (refused
#    before anything is allocated for it), an infinite mass, an ideal mass
#    of zero;
#  - a fresh run that would overwrite the images of an earlier run.
# One and four processes.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# ---- Parameter values, refused at start-up by key.
# settings (GROUP=TEXT, separated by ';') | message line
cases=(
  "viscosity=ietalaw=2, e_eta=2, eta_max=-1, eta_min=-2|ERROR: eta_max = -1 must be positive"
  "refstate=ra0=Inf|ERROR: ra0 = inf is not finite"
  "viscosity=ietalaw=2, e_eta=2, eta_max=1, eta_min=10|ERROR: eta_min = 10 is above eta_max = 1: the viscosity cut-offs are inverted"
  "viscosity=eta0=-1e21|ERROR: eta0 = -1e+21 must be positive and finite"
  "boundaries=bott_val=Inf|ERROR: bott_val = inf is not finite"
  "geometry=shape='spherical', nxtot=1, nytot=16, aspect_ratio=1.0,6.283185307179586, r_cmb=1e-300|ERROR: r_cmb = 1e-300 gives cells"
  "geometry=zspacing_mode='cubic', dresl_surf=1e-300|ERROR: dresl_surf = 1e-300 (zspacing_mode cubic) asks for a spacing at mid-depth 1e-300 times that at the walls"
)
for np in "${layouts[@]}"; do refused_settings "$np" key "${cases[@]}"; done

# put FILE OFFSET WORD : a 4-byte little-endian word (hexadecimal escapes)
# at byte OFFSET of FILE.
put() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# add_to FILE GROUP TEXT : TEXT as the last line of group GROUP of FILE.
add_to() {
  awk -v g="&$2" -v t="  $3" '$0 == g { in_g = 1 } in_g && $0 == "/" { print t; in_g = 0 } { print }' "$1" > "$1.new" &&
    mv "$1.new" "$1"
}

# ---- Frames 0 to 2 of the example (32 x 32 cells, 32-bit words). A scalar
# frame's header takes 11 + (2 nztot + 1) + 1 + 4 + (nxtot + nytot + nztot)
# = 146 words: its time is word 78, its bottom temperature word 80, its
# values start at byte 584. A temperature of 1e30 drives a flow whose time
# step lies far below the rounding of the time.
flow_par() {
  cp "$ORVANE_SOURCE/examples/convection_2d.par" "$1"
  add_to "$1" switches "try_continue = .true."
  add_to "$1" ioin "output_file_stem = 'run'"
  add_to "$1" timein "nsteps = $2, nwrite = 2, dt_write = 1.0"
}
flow="$scratch/flow"; mkdir -p "$flow"
flow_par "$flow/par" 4
run_in "$flow" 0
[ "$status" = 0 ] && [ -e "$flow/run_t00002" ] || { fail "flow run: status $status"; tail "$flow/log"; }
# kind | offset | word | message line
frames=(
  "inf_value|$((584 + 4 * 500))|\x00\x00\x80\x7f|ERROR: field file holds an infinite value at byte 2584 : run_t00002"
  "nan_time|312|\x00\x00\xc0\x7f|ERROR: field file header holds the time NaN, not a finite number : run_t00002"
  "nan_bott|320|\x00\x00\xc0\x7f|ERROR: field file header holds the bottom temperature NaN, not a finite number : run_t00002"
  "huge_value|$((584 + 4 * 500))|\xca\xf2\x49\x71|ERROR: the model time no longer advances: the time step"
)
for np in "${layouts[@]}"; do
  for c in "${frames[@]}"; do
    IFS='|' read -r kind offset word text <<< "$c"
    d="$scratch/$kind$np"; cp -r "$flow" "$d"; rm -f "$d"/*.lock
    put "$d/run_t00002" "$offset" "$word"
    flow_par "$d/par" 40
    run_in "$d" "$np" < /dev/null
    refused "$d" "$kind frame, np=$np" "$text" 1
  done
done

# ---- Tracer files (frames 0 to 2). The header of a one-block Cartesian
# file without trace elements: magic, aspect ratios, step, time, record
# length, the count (bytes 24-27), the ideal mass (bytes 28-31), geometry,
# the 16-byte slot names and the trace-element count; slot 5 is the mass.
tra="$scratch/tracers"; mkdir -p "$tra"
write_tracer_par "$tra/par" "timein=nsteps=2"
run_in "$tra" 0
[ "$status" = 0 ] || { fail "tracer run: status $status"; tail "$tra/log"; }
nt=$(od -An -t d4 -j 20 -N 4 "$tra/run_tra00002" | tr -d ' ')
mass7=$((40 + 16 * nt + 4 * (nt * 6 + 4)))
size=$(stat -c %s "$tra/run_tra00002")
# kind | offset | word | message line
tracer_cases=(
  "count|24|\x00\x2d\x31\x01|ERROR: tracer file is truncated: it holds $size bytes, its header announces at least"
  "inf_mass|$mass7|\x00\x00\x80\x7f|ERROR: tracer file holds an infinite value in record 7 (slot Mass) : run_tra00002"
  "zero_mass|28|\x00\x00\x00\x00|ERROR: tracer file header holds the tracer ideal mass 0, not positive and finite : run_tra00002"
)
rss_probe=""
[ -x /usr/bin/time ] && rss_probe=/usr/bin/time
for np in "${layouts[@]}"; do
  for c in "${tracer_cases[@]}"; do
    IFS='|' read -r kind offset word text <<< "$c"
    d="$scratch/tra_$kind$np"; cp -r "$tra" "$d"; rm -f "$d"/*.lock
    put "$d/run_tra00002" "$offset" "$word"
    write_tracer_par "$d/par" "timein=nsteps=4"
    if [ "$np" = 0 ] && [ "$kind" = count ] && [ -n "$rss_probe" ]; then
      # The count of 2e7 tracers would size a store of gigabytes: the file's
      # length refuses it first, and the run stays small.
      (cd "$d" && timeout "$run_limit" "$rss_probe" -f "%M" -o rss "$ORVANE_SERIAL" par) > "$d/log" 2>&1 < /dev/null
      status=$?
      rss=$(tail -1 "$d/rss")
      [ "$rss" -lt 102400 ] || fail "tracer count: resident size $rss KB"
    else
      run_in "$d" "$np" < /dev/null
    fi
    refused "$d" "tracer $kind, np=$np" "$text" 1
    grep -q "Increasing tracer storage" "$d/log" && fail "tracer $kind, np=$np: the store was sized from the file"
  done
done

# ---- Images of an earlier run: a fresh run of another output stem under
# the same image stem stops before it writes anything, unless
# overwrite_old_files is on.
img="$scratch/images"; mkdir -p "$img"
write_small_par "$img/par" "timein=nsteps=2" "plot=t_plot=.true." "ioin=output_file_stem='a'"
run_in "$img" 0
[ "$status" = 0 ] && [ -e "$img/image_T00000.png" ] || { fail "first image run: status $status"; tail "$img/log"; }
before=$(cd "$img" && md5sum image_*)
for np in "${layouts[@]}"; do
  write_small_par "$img/par" "timein=nsteps=2" "plot=t_plot=.true." "ioin=output_file_stem='b$np'"
  run_in "$img" "$np" < /dev/null
  refused "$img" "images, np=$np" \
    "ERROR opening file image_T00000.png: File exists (a fresh run does not overwrite the files of an earlier run unless overwrite_old_files is on)" 1
  [ -e "$img/b${np}_time.dat" ] && fail "images, np=$np: the second run started"
  [ "$(cd "$img" && md5sum image_*)" = "$before" ] || fail "images, np=$np: the first run's images changed"
done
write_small_par "$img/par" "timein=nsteps=2" "plot=t_plot=.true." "ioin=output_file_stem='c', overwrite_old_files=.true."
run_in "$img" 0
[ "$status" = 0 ] || { fail "images with overwrite_old_files: status $status"; tail "$img/log"; }

finish fault_bad_inputs
