#!/usr/bin/env bash
# Every parameter file of examples/ runs as it stands: a copy with fewer
# steps (the one key nsteps changed, so that each runs in seconds) starts,
# takes its steps and writes what the README tells a user to look at. The
# 3-D box runs on the four processes it is made for (on one when there is
# no MPI program); the annulus is the whole ring (the 2 pi of its
# aspect_ratio(2) stands in its frame files).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

np4=0
if mpi_available; then np4=4; else echo "no MPI program: the 4-process example runs on one"; fi

# file | processes | steps | files that must exist | lines that must stand in the log, in this order
cases=(
  "convection_2d.par|0|2|convection_2d_t00000 image_T00000.png|Two-dimensional Cartesian (Xz) geometry"
  "annulus.par|0|2|annulus_t00000 image_T00000.png|Spherical annulus geometry"
  "convection_3d.par|$np4|2|convection_3d_t00000 image_T00000.png|Cartesian geometry"
  "yinyang_basal_layer.par|0|1|yinyang_t00000 yinyang_tra00000|- Yin-Yang minimum overlap grid|Tracers track primordial layer"
  "melting_eruption.par|0|2|melting_t00000 image_f00000.png image_bs00000.png|Eruption ON"
)
for c in "${cases[@]}"; do
  IFS='|' read -r file np steps files lines <<< "$c"
  IFS='|' read -r -a expect <<< "$(cut -d'|' -f5- <<< "$c")"
  d="$scratch/${file%.par}"; mkdir -p "$d"
  sed "s/^\( *\)nsteps *= *[0-9]*/\1nsteps = $steps/" "$ORVANE_SOURCE/examples/$file" > "$d/par"
  grep -q "^ *nsteps = $steps$" "$d/par" || { fail "$file: no nsteps line to change"; continue; }
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "$file: status $status"; tail -30 "$d/log"; continue; }
  for f in $files; do [ -f "$d/$f" ] || fail "$file: $f missing"; done
  in_order "$d/log" "${expect[@]}" || fail "$file: log"
  grep -q "WARNING: cell dh/dz highly non-square" "$d/log" && fail "$file: cells far from square"
  stem="$(cut -d' ' -f1 <<< "$files")"; stem="${stem%_t00000}"
  rows=$(($(wc -l < "$d/${stem}_time.dat") - 1))
  [ "$rows" = $((steps + 1)) ] || fail "$file: $rows rows in the time series"
done

# The annulus is whole: word 7 of its frame, aspect_ratio(2), is 2 pi.
f="$scratch/annulus/annulus_t00000"
[ -f "$f" ] && { od -An -t f4 -j 24 -N 4 "$f" | awk '{ exit !($1 > 6.2831 && $1 < 6.2832) }' ||
  fail "annulus: aspect_ratio(2) of the frame is $(od -An -t f4 -j 24 -N 4 "$f")"; }
finish examples
