#!/usr/bin/env bash
# Spectra, topography and the geoid in the frames of a Yin-Yang run, and the
# geoid-kernel mode: the files of every switch with their record counts and
# formats, the kernel files with one record per radial level, and the runs
# that stop (a spectrum outside the spherical shapes, kernels of degree 0).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); else echo "no MPI program: one-process runs only"; fi

# The smallest Yin-Yang grid with a coarse multigrid level.
shell="geometry=shape='yinyang', nxtot=8, nytot=24, nztot=4, r_cmb=3480000.0"
coarse="multi=nzmin=2"

# One frame (step 0) with every spectral output; lmax 3 gives 10 coefficient records.
for np in "${layouts[@]}"; do
  d="$scratch/frame$np"; mkdir -p "$d"
  write_par "$d/par" "$shell" "$coarse" "timein=nsteps=0" "t_init=imode_t='lm=21'" \
    "ioin=output_file_stem='run', t_spectrum_write=.true., g_write=.true., heatflux_write=.true., heatflux_spectrum_write=.true., lmax=3"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "frame, np=$np: status $status"; tail -20 "$d/log"; continue; }
  for f in run_cs00000 run_g00000 run_csg00000 run_hf00000 run_hfs00000 run_t00000; do
    [ -s "$d/$f" ] || fail "frame, np=$np: no $f"
  done
  # Power spectrum: per degree one line per layer (degree, height, power), then a blank line.
  awk 'NF == 0 { if (n != 4) bad = 1; n = 0; ++blocks; next }
       { if ($1 != blocks || NF != 3) bad = 1; ++n }
       END { exit bad || blocks != 4 }' "$d/run_tlm00000.dat" || fail "frame, np=$np: _tlm blocks"
  for f in run_cslm00000.dat run_glm00000.dat run_hfs00000.dat; do
    [ "$(grep -cE '^( {7}[0-9]){2}( +-?[0-9]\.[0-9]{5}E[-+][0-9]{2}){4}$' "$d/$f")" = 10 ] &&
      [ "$(wc -l < "$d/$f")" = 10 ] || fail "frame, np=$np: $f not 10 records (2i8,4(1pe14.5))"
    grep -qxF " opening file$(printf '%-100s' "run${f#run}")" "$d/log" || fail "frame, np=$np: no opening line for $f"
  done
  # Degrees 0 and 1 of the geoid are 0; the surface topography peak-peak is reported in metres.
  awk '$1 <= 1 { for (i = 3; i <= 6; ++i) if ($i + 0 != 0) exit 1 }' "$d/run_glm00000.dat" ||
    fail "frame, np=$np: geoid degrees 0 and 1 not 0"
  grep -qE '^      Surface topography peak-peak : [ 0-9]\.[0-9]{5}E[-+][0-9]{2} m$' "$d/log" ||
    fail "frame, np=$np: no topography line"
  [ "$(ls "$d" | grep -c '\.tmp$')" = 0 ] || fail "frame, np=$np: temporary files left"
done

# Kernel mode, degree 2 (order 1), on the last layout (ten Stokes solves per
# level): one record per level, the height and the kernel.
for np in "${layouts[@]: -1}"; do
  d="$scratch/kernel$np"; mkdir -p "$d"
  write_par "$d/par" "$shell" "$coarse" "switches=geoid_kernel_mode=.true." "ioin=output_file_stem='run', lmax=2"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "kernel, np=$np: status $status"; tail -20 "$d/log"; continue; }
  in_order "$d/log" "----------------Geoid Kernel Mode------------------" "  Calculating kernels then stopping" \
    "Spherical harmonic (l,m):           2           1" "Radial level:            3" "FINISHED!!!" ||
    fail "kernel, np=$np: progress lines"
  for f in run_kernelGeoid.dat run_kernelTopo.dat; do
    [ "$(grep -cE '^( +-?[0-9]\.[0-9]{4}E[-+][0-9]{2}){2}$' "$d/$f")" = 4 ] && [ "$(wc -l < "$d/$f")" = 4 ] ||
      fail "kernel, np=$np: $f not 4 records of two numbers"
    awk '!($2 + 0 > 0) { exit 1 }' "$d/$f" || fail "kernel, np=$np: $f kernel not positive"
  done
  grep -q "FINISHED----" "$d/log" && fail "kernel, np=$np: end-of-run report printed"
  [ "$(wc -l < "$d/run_time.dat")" -le 1 ] || fail "kernel, np=$np: a time series row was written"
done

# Runs that stop: kernels need degree 1 at least; a spectrum needs a sphere.
d="$scratch/lmax0"; mkdir -p "$d"
write_par "$d/par" "$shell" "switches=geoid_kernel_mode=.true." "ioin=output_file_stem='run', lmax=0"
run_in "$d" 0
refused "$d" "kernel lmax 0" "ERROR: geoid_kernel_mode needs lmax of at least 1" 1
d="$scratch/box"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=0" "ioin=output_file_stem='run', t_spectrum_write=.true."
run_in "$d" 0
refused "$d" "spectrum in a box" "ERROR: calling shm_spec when not spherical" 1

finish geoid
