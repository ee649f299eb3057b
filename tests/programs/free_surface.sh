#!/usr/bin/env bash
# A free surface over zero-viscosity air: the run starts with its air
# tracers, leaves the air out of the Stokes solve (direct solve on one
# process; multigrid with the on-the-fly kernels, whose residuals leave the
# air points out, on one; with stored stencils on four), and every step puts
# air and rock tracers back on their sides of the surface and evens out the
# air tracers per cell.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

runs=("0 direct" "0 classic" "0 xyz")
if mpi_available; then runs+=("4 stencil"); fi

for r in "${runs[@]}"; do
  read -r np kernel <<< "$r"
  d="$scratch/fs$np$kernel"; mkdir -p "$d"
  write_small_par "$d/par" "switches=tracers=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false." \
    "refstate=ra0=1.0e4, di0=0.0" "boundaries=topt_val=0.0, bott_val=1.0, free_surface_duretz=.true., air_thickness=0.125" \
    "viscosity=ietalaw=0" "t_init=imode_t='bmB4'" "iteration=relax_kernel='$kernel'" "timein=nsteps=3, nwrite=10" \
    "tracersin=ntracers=8000, imode_tra='even'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "np=$np $kernel: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "with free surface treatment using zero-viscosity vacuum (Duretz et al)" \
    "   Zero viscosity air above a free surface" "   Tracers track air layer" || fail "np=$np $kernel: start-up lines"
  # The air cells carry zero viscosity into every solve.
  [ "$(grep -c '^     Visc : min =  0.000E+00' "$d/log")" = 4 ] || fail "np=$np $kernel: no zero-viscosity air"
  [ "$(grep -c '^  #Air tracers below surface: .*; #Rock tracers above surface: ' "$d/log")" = 3 ] ||
    fail "np=$np $kernel: unmixing lines"
  grep -q '^  Air #tracers/cell: deleted tracers in .* cells; added tracers in .* cells$' "$d/log" ||
    fail "np=$np $kernel: no air tracers evened out"
  grep -q 'NaN' "$d/log" && fail "np=$np $kernel: NaN in the output"
done

finish free_surface
