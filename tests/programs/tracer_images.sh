#!/usr/bin/env bash
# Tracer images in the real programs: a run with tracers, tra_plot and
# trapercell_plot writes the "_tra" image (the temperature in the range 0 to
# 1 with a dot on every tracer) and the "_tpc" image (tracers per cell) at
# every frame, the same on one process and on two; with basalt and
# harzburgite on the tracers, c_plot and bs_plot add the "_c" (composite)
# and "_bs" (basalt fraction) images.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); fi

# black_pixels FILE : the number of pixels of the PPM image FILE (header of
# 18 bytes) that have the background colour black, the colour of the dots.
black_pixels() {
  tail -c +19 "$1" | od -An -v -tu1 -w3 | awk '$1 == 0 && $2 == 0 && $3 == 0 { n++ } END { print n + 0 }'
}

for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_small_par "$d/par" "switches=tracers=.true., dimensional_units=.false." "timein=nsteps=2, nwrite=2" \
    "t_init=imode_t='bmB4'" "tracersin=ntracers=300, imode_tra='even', basalt_harzburgite=.true." \
    "plot=plot_file_stem='img', imgtype='ppm', npix=20000, dots=.false., tra_plot=.true., trapercell_plot=.true., c_plot=.true., bs_plot=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "np=$np: status $status"; cat "$d/log"; continue; }
  for frame in 00000 00001; do
    for kind in tra tpc c bs; do
      [ -f "$d/img_$kind$frame.ppm" ] || fail "np=$np: no _$kind image of frame $frame"
    done
  done
  [ -f "$d/img_tra00000.ppm" ] && [ -f "$d/img_tpc00000.ppm" ] || continue
  # A 16 x 16 box of 300 tracers: many dots in "_tra"; no dots, grid dots
  # or other background in "_tpc".
  n=$(black_pixels "$d/img_tra00000.ppm")
  [ "$n" -ge 100 ] || fail "np=$np: $n tracer dots in the _tra image"
  n=$(black_pixels "$d/img_tpc00000.ppm")
  [ "$n" = 0 ] || fail "np=$np: $n background pixels in the _tpc image"
done
# The first frame (initial temperature and tracers) is the same on every
# layout, byte for byte.
if [ "${#layouts[@]}" -gt 1 ]; then
  for kind in tra tpc; do
    cmp -s "$scratch/run0/img_${kind}00000.ppm" "$scratch/run2/img_${kind}00000.ppm" ||
      fail "the _$kind image differs between one and two processes"
  done
fi
finish tracer_images
