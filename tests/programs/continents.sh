#!/usr/bin/env bash
# Continents on tracers in the real programs: continents read from a file of
# continent polygons make Archean cratons and Proterozoic belts on the
# Yin-Yang shell (a polygon in each block; one and two processes); the
# temperature-continent correlation of two-dimensional y-z runs (a box with
# two continents, an annulus with a polygon continent) writes the mask
# coefficients of where the continents lie.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); fi

# Continent 1 (Archean) around latitude 50, longitude 10, in the yin block;
# continent 2 (code 1002: a Proterozoic belt) around latitude -40,
# longitude 200, in the yang block. Latitude first.
polygons='1 1000\n50 10\n55 10\n30 -40\n30 60\n75 60\n75 -40\n1002 1000\n-40 200\n-35 200\n-60 170\n-60 230\n-20 230\n-20 170\n'
for np in "${layouts[@]}"; do
  d="$scratch/earth$np"; mkdir -p "$d"
  printf "$polygons" > "$d/continents.xy"
  write_par "$d/par" "geometry=shape='yinyang', nxtot=8, nytot=24, nztot=4" "multi=nzmin=2" \
    "switches=tracers=.true., cont_tracers=.true., dimensional_units=.false." "t_init=imode_t='conductive'" \
    "timein=nsteps=1" "ioin=output_file_stem='run'" \
    "continents=imode_cont='Earth', polygon_name='continents.xy', proterozoic_belts=.true." \
    "tracersin=ntracers=20000, imode_tra='continents', d_archean=0.3, d_proterozoic=0.3"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "Earth, np=$np: status $status"; tail -20 "$d/log"; continue; }
  in_order "$d/log" "  Using Earth-like continent polygons!" "  Ignoring NCONT,CONT_RAD,CONT_STARTPOS,..." \
    "**********************Time step :     1" " Using Earth-like continent polygons" || fail "Earth, np=$np: lines"
  # Both kinds fill cells almost completely: the map reaches both blocks.
  for field in "archean :" "proterozoic:"; do
    grep -F -- "$field min =" "$d/log" | head -1 | awk -F'max =' '{ exit !($2 + 0 > 0.9) }' ||
      fail "Earth, np=$np: no $field cells"
  done
done

# The correlation file: per frame a header and one line per harmonic of
# corr_tc, at, bt, ac, bc, with corr_tc = at ac + bt bc. Temperature
# cos(2 pi y / width) gives at(1) = 0.17 in the band. Two continents at a
# quarter and three quarters of the width make the mask even in harmonic 2
# (ac(2) = -0.64) with nothing in harmonic 1; on the annulus the polygon
# from longitude -40 to 60 lies opposite the start of y (longitude -180):
# ac(1) = -0.49, ac(2) = 0.31.
cases=(
  "geometry=shape='cartesian', nxtot=1, nytot=32, nztot=16, aspect_ratio=1.0,2.0|continents=ncont=2, cont_radius=0.25,0.25|-1e-6 1e-6 -0.7 -0.6"
  "geometry=shape='spherical', nxtot=1, nytot=32, nztot=16, aspect_ratio=1.0,6.283185307179586|continents=ncont=1, imode_cont='Earth', polygon_name='continents.xy'|-0.55 -0.45 0.25 0.35"
)
i=0
for c in "${cases[@]}"; do
  IFS='|' read -r geometry continents bounds <<< "$c"
  d="$scratch/corr$i"; mkdir -p "$d"; i=$((i + 1))
  printf '1 1000\n0 10\n0 15\n-30 -40\n-30 60\n30 60\n30 -40\n' > "$d/continents.xy"
  write_par "$d/par" "$geometry" "switches=tracers=.true., cont_tracers=.true., dimensional_units=.false." \
    "t_init=imode_t='cosysinz_SL'" "timein=nsteps=2, nwrite=2" "ioin=output_file_stem='run'" \
    "$continents, fourier_coeff=.true., n_harmonics=4, z_comp=0.2,0.0, z_temp=0.5,0.25" \
    "tracersin=ntracers=6000, imode_tra='continents', d_archean=0.2"
  run_in "$d" 0
  [ "$status" = 0 ] || { fail "$geometry: status $status"; tail -20 "$d/log"; continue; }
  f="$d/run_correlation.dat"
  [ -f "$f" ] || { fail "$geometry: no correlation file"; continue; }
  [ "$(grep -c '^\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*\*step: ' "$f")" = 2 ] || fail "$geometry: not one block per frame"
  [ "$(grep -vc '^\*' "$f")" = 8 ] || fail "$geometry: not 4 harmonics per frame"
  awk '/^\*/ { next } NF != 5 { exit 1 }
       { p = $2 * $4 + $3 * $5; d = $1 - p; s = ($2 * $4 < 0 ? -$2 * $4 : $2 * $4) + ($3 * $5 < 0 ? -$3 * $5 : $3 * $5)
         if (d * d > (1e-4 * s + 1e-12)^2) exit 1 }' "$f" || fail "$geometry: corr_tc is not at ac + bt bc"
  read -r lo1 hi1 lo2 hi2 <<< "$bounds"
  awk -v lo1="$lo1" -v hi1="$hi1" -v lo2="$lo2" -v hi2="$hi2" \
    'NR == 2 { if (!($2 > 0.16 && $2 < 0.18 && $4 > lo1 && $4 < hi1)) exit 1 }
     NR == 3 { if (!($4 > lo2 && $4 < hi2)) exit 1 }' "$f" || { fail "$geometry: coefficients"; cat "$f"; }
done

finish continents
