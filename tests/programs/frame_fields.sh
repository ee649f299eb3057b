#!/usr/bin/env bash
# The derived fields of a frame in the real programs: with their switches
# on, a frame holds the strain-rate and stress invariants, the principal
# stresses, the viscous dissipation, the residuals of the four equations and
# the wall heat-flux maps, the Lyapunov exponents and the horizontal
# divergence and vertical vorticity; the strain-rate,
# stress, vorticity, divergence and dissipation columns of the radial
# profiles are filled, alike on one and on two processes, and process 0
# reports the strain rate of the top layer, the vorticity and the divergence.
# The plate analysis adds its rows and lines at each frame. A kernel with
# stored stencils writes its residuals from stencils.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

nps=(0)
if mpi_available; then nps+=(2); else echo "no MPI program: one-process runs only"; fi

switches="edot_write=.true., stress_write=.true., stress_axis_write=.true., vd_write=.true., residue_write=.true., heatflux_write=.true., lyap_write=.true., divvor_write=.true."
files=(run_ed00001 run_str00001 run_sx00001 run_vd00001 run_rs00001 run_hf00001 run_ly00001 run_div00001 run_vor00001 run_t00001)
for np in "${nps[@]}"; do
  d="$scratch/np$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=2, nwrite=2" "switches=dimensional_units=.false., plates_analyse=.true." \
    "t_init=imode_t='bmB4'" "refstate=ra0=1.0e4" "viscosity=ietalaw=0" "ioin=$switches"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "np=$np: status $status"; tail -20 "$d/log"; continue; }
  for f in "${files[@]}"; do [ -s "$d/$f" ] || fail "np=$np: $f missing"; done
  # Two frames, each with a positive top-layer strain rate (min <= mean <= max).
  n=$(awk '/^   surf\. edot  : min = / {
        if (!($6 > 0 && $6 <= $9 && $9 <= $13)) bad = 1; n++ } END { print bad ? -1 : n }' "$d/log")
  [ "$n" = 2 ] || fail "np=$np: top-layer strain-rate lines ($n)"
  # Each followed by the vorticity and divergence of the domain (the flow
  # lies in the x-z plane: no vertical vorticity, a positive rms of the others).
  for l in "  z vorticity  : min =  0.00E+00 ;  rms =  0.00E+00 ; max =  0.00E+00" \
           "  h vorticity  : min = " "   Divergence  : min = "; do
    [ "$(grep -c -F -- "$l" "$d/log")" = 2 ] || fail "np=$np: no two lines '$l'"
  done
  awk '/^   Divergence  : min = / { if (!($9 > 0)) bad = 1; n++ } END { exit bad || n != 2 }' "$d/log" ||
    fail "np=$np: divergence rms not positive"
  # Two plate-analysis rows after the header, two toroidal-poloidal lines
  # of 8 values per layer.
  [ "$(wc -l < "$d/run_plates_analyse.dat")" = 3 ] || fail "np=$np: plate-analysis rows"
  awk '{ if (NF != 128) bad = 1; n++ } END { exit !(n == 2 && !bad) }' "$d/run_torpol.dat" ||
    fail "np=$np: toroidal-poloidal lines"
  [ "$(grep -c "^  Fraction of surface area containing 80% of deformation = 0\.[0-9]\{4\}$" "$d/log")" = 2 ] ||
    fail "np=$np: plateness lines"
  # Every layer of the last block: strain rate, stress and dissipation (the
  # geometric means of columns 17, 20 and 61), the divergence rms (column
  # 29) and, above the free-slip bottom wall, the horizontal vorticity rms
  # (column 23) positive.
  awk '/^\*+step:/ { n = 0; bad = 0; next }
       NF == 63 { n++; if (!($17 > 0 && $20 > 0 && $61 > 0 && $29 > 0 && ($23 > 0 || n == 1))) bad = 1 }
       END { exit !(n == 16 && !bad) }' "$d/run_rprof.dat" ||
    fail "np=$np: strain rate, stress, vorticity, divergence or dissipation profile not filled"
done
# A kernel with stored stencils takes the frame's residuals from stencils.
d="$scratch/stencil"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=0" "switches=dimensional_units=.false." "t_init=imode_t='bmB4'" \
  "refstate=ra0=1.0e4" "viscosity=ietalaw=0" "iteration=relax_kernel='stencil'" "ioin=residue_write=.true."
run_in "$d" 0
[ "$status" = 0 ] && [ -s "$d/run_rs00000" ] || { fail "stencil kernel: status $status, residual file"; tail -5 "$d/log"; }

# The profiles of the derived fields agree between the layouts (not the
# smallest horizontal vorticity, column 24: a magnitude that nearly vanishes
# somewhere shows only the rounding of the layout's solve), and so does the
# plate analysis.
if [ ${#nps[@]} = 2 ]; then
  paste -d ' ' "$scratch/np0/run_rprof.dat" "$scratch/np2/run_rprof.dat" |
    awk 'NF == 126 { for (c = 17; c <= 63; c++) if ((c <= 31 && c != 24) || c >= 61) {
                       a = $c; b = $(c + 63); s = (a < 0 ? -a : a) + (b < 0 ? -b : b)
                       if (s > 0 && (a - b) * (a - b) > 1e-6 * s * s) { print "column " c ": " a " " b; bad = 1 } } }
         END { exit bad }' || fail "derived-field profiles differ between one and two processes"
  cmp -s "$scratch/np0/run_plates_analyse.dat" "$scratch/np2/run_plates_analyse.dat" ||
    fail "plate-analysis rows differ between one and two processes"
fi

finish frame_fields
