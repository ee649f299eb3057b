#!/usr/bin/env bash
# A plastic lid that breaks: a 64 x 32 box of aspect 2, Rayleigh number 1e6,
# a temperature-dependent viscosity (ietalaw 2, e_eta 11.513, between 1e-3
# and 1e5) with a yield stress of 3e4, started from convection cells. The
# cold lid fails within the first 90 steps (Vrms rising from 35 to about 460)
# and the flow falls back to a stagnant lid by step 160 (Vrms about 35). The
# run takes the settings of the README section "Strong viscosity contrasts"
# for plastic lids (anisotropic coarse shear and normal viscosities) and goes
# through that first overturn on one process and on four; once the
# coarse viscosities overwrote the fine edge viscosities on the walls, and the
# run stopped at the peak with "Severe problems with multigrid convergence".
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); else echo "no MPI program: one-process run only"; fi

for np in "${layouts[@]}"; do
  d="$scratch/lid$np"; mkdir -p "$d"
  write_par "$d/par" "switches=dimensional_units=.false., dens_actual=.false., dens_strat=.false." \
    "geometry=shape='cartesian', nxtot=64, nytot=1, nztot=32, aspect_ratio=2.0,1.0" \
    "refstate=ra0=1.0e6, di0=0.0" "boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'" \
    "t_init=imode_t='cells'" "timein=nsteps=160, nwrite=100000, dt_write=1.0" \
    "viscosity=ietalaw=2, e_eta=11.513, t0_eta=1.0, eta_max=1.0e5, eta_min=1.0e-3" \
    "viscosity=plasticity=.true., stressy_eta=3.0e4" \
    "viscosity=aniso_visc_shear=.true., aniso_visc_normal=.true." \
    "ioin=output_file_stem='lid', overwrite_old_files=.true."
  run_in "$d" "$np"
  if [ "$status" != 0 ]; then
    fail "np=$np: status $status"; grep -E "ERROR|WARNING" "$d/log" | tail -5; continue
  fi
  # Steps 0 to 160; the lid breaks (Vrms above 300) and settles again (the
  # last Vrms below a quarter of the peak).
  awk 'NR > 1 { v = $9 + 0; if (v > peak) { peak = v; at = $1 } last = v; rows++ }
       END { printf "rows %d, peak Vrms %.1f at step %d, last %.1f\n", rows, peak, at, last
             exit !(rows == 161 && peak > 300 && last < peak / 4) }' "$d/lid_time.dat" > "$d/summary" ||
    fail "np=$np: no overturn through step 160: $(cat "$d/summary")"
  echo "np=$np: $(cat "$d/summary")"
  n=$(grep -c "multigrid stalled" "$d/log")
  [ "$n" = 0 ] || fail "np=$np: $n solves stalled"
done
finish plastic_lid
