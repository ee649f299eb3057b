#!/usr/bin/env bash
# A plastic lid that breaks: a 64 x 32 box of aspect 2, Rayleigh number 1e6,
# a temperature-dependent viscosity (ietalaw 2, e_eta 11.513, between 1e-3
# and 1e5) with a yield stress of 3e4, started from convection cells. The
# cold lid fails within the first 90 steps (Vrms rising from 35 to about 460)
# and the flow falls back to a stagnant lid by step 160 (Vrms about 35).
#
# With the settings of the README section "Strong viscosity contrasts" for
# plastic lids (anisotropic coarse shear and normal viscosities) the run goes
# through that first overturn without a stalled solve, on one process and on
# four; once the coarse viscosities overwrote the fine edge viscosities on the
# walls, and the run stopped at step 99 with "Severe problems with multigrid
# convergence". With the defaults (isotropic coarse viscosities) the solves
# of steps 90 and 91, at the peak, stall above errmax: the run used to stop
# there; now each such solve ends with one warning line, below its initial
# residual, and the run goes on.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

aniso="viscosity=aniso_visc_shear=.true., aniso_visc_normal=.true."
# name, processes (0: the single-process program), whether solves stall,
# and the keys beyond those of the lid.
cases=("aniso 0 no $aniso" "defaults 0 yes")
if mpi_available; then cases+=("aniso 4 no $aniso"); else echo "no MPI program: one-process runs only"; fi

for c in "${cases[@]}"; do
  read -r name np stalls keys <<< "$c"
  extra=(); [ -n "$keys" ] && extra=("$keys")
  d="$scratch/$name$np"; mkdir -p "$d"
  write_par "$d/par" "switches=dimensional_units=.false., dens_actual=.false., dens_strat=.false." \
    "geometry=shape='cartesian', nxtot=64, nytot=1, nztot=32, aspect_ratio=2.0,1.0" \
    "refstate=ra0=1.0e6, di0=0.0" "boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'" \
    "t_init=imode_t='cells'" "timein=nsteps=160, nwrite=100000, dt_write=1.0" \
    "viscosity=ietalaw=2, e_eta=11.513, t0_eta=1.0, eta_max=1.0e5, eta_min=1.0e-3" \
    "viscosity=plasticity=.true., stressy_eta=3.0e4" "${extra[@]}" \
    "ioin=output_file_stem='lid', overwrite_old_files=.true."
  run_in "$d" "$np"
  if [ "$status" != 0 ]; then
    fail "$name np=$np: status $status"; grep -E "ERROR|WARNING" "$d/log" | tail -5; continue
  fi
  # Steps 0 to 160; the lid breaks (Vrms above 300) and settles again (the
  # last Vrms below a quarter of the peak). The rounding of one and of four
  # processes may part a chaotic overturn: each run is judged on its own.
  awk 'NR > 1 { v = $9 + 0; if (v > peak) { peak = v; at = $1 } last = v; rows++ }
       END { printf "rows %d, peak Vrms %.1f at step %d, last %.1f\n", rows, peak, at, last
             exit !(rows == 161 && peak > 300 && last < peak / 4) }' "$d/lid_time.dat" > "$d/summary" ||
    fail "$name np=$np: no overturn through step 160: $(cat "$d/summary")"
  n=$(grep -c "multigrid stalled" "$d/log")
  echo "$name np=$np: $(cat "$d/summary"), $n stalled solves"
  if [ "$stalls" = no ]; then
    [ "$n" = 0 ] || fail "$name np=$np: $n solves stalled"
    continue
  fi
  [ "$n" -gt 0 ] || fail "$name np=$np: no solve stalled at the peak, where the run used to stop"
  # Each stall is one line: its residual above errmax and no larger than the
  # solve's initial one.
  awk '/multigrid stalled/ {
         ok = match($0, /^WARNING: multigrid stalled at relative residual +[^ ]+ \(errmax +[^ ]+, initial +[^ ]+\); the solve ends here$/)
         split($0, w, /[ (),;]+/)
         if (!ok || !(w[7] + 0 > w[9] + 0 && w[7] + 0 <= w[11] + 0)) { print "bad stall line: " $0; bad = 1 } }
       END { exit bad }' "$d/log" || fail "$name np=$np: a stall line is malformed or above its initial residual"
done
finish plastic_lid
