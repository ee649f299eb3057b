#!/usr/bin/env bash
# The energy equation in the time loop of the real programs: every step
# reports a positive step with finite time-step fractions and Courant
# numbers, the model time advances in the time series alike on every layout;
# an unknown advection scheme stops the run on its first step; implicit
# conduction runs by multigrid.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=3, nwrite=10" "switches=dimensional_units=.false." \
    "t_init=imode_t='bmB4'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "run, np=$np: status $status"; cat "$d/log"; continue; }
  [ "$(grep -c '^   Timestep fraction, diff & adv = ' "$d/log")" = 3 ] || fail "np=$np: fraction lines"
  [ "$(grep -c '^      Courant number, diff & adv = ' "$d/log")" = 3 ] || fail "np=$np: Courant lines"
  grep -E 'Timestep fraction|Courant number' "$d/log" | awk -F'= ' '{ n = split($2, v, " ");
      if (n != 2) exit 1; for (i = 1; i <= 2; i++) if (v[i] !~ /^-?[0-9]+\.[0-9]+$/ || v[i] + 0 > 1) exit 1 }' ||
    fail "np=$np: fractions not finite numbers in [0, 1]"
  grep '^\*\*\*\*\*\*\*\*dt =' "$d/log" | awk '{ if (!($3 + 0 > 0)) exit 1 }' || fail "np=$np: step not positive"
  tail -n +2 "$d/run_time.dat" | awk 'NR > 1 && !($2 > prev) { exit 1 } { prev = $2 }' ||
    fail "np=$np: model time does not advance"
done
if [ "${#layouts[@]}" = 2 ]; then
  cmp -s "$scratch/run0/run_time.dat" "$scratch/run4/run_time.dat" || fail "time series differs between layouts"
fi

d="$scratch/scheme"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=1, advection_scheme='mpdata'"
run_in "$d" 0
[ "$status" != 0 ] && [ "$status" != 124 ] || fail "unknown scheme: status $status"
grep -qxF "Unrecognised advection scheme mpdata         " "$d/log" || fail "unknown scheme: message"

# Implicit conduction, by multigrid or (with relax_kernel 'direct') by one
# dense solve, runs its steps and reports each solve; a step beyond the
# explicit limit is accepted without the warning that explicit conduction
# would need.
for c in "0|classic" "4|classic" "0|direct"; do
  IFS='|' read -r np kernel <<< "$c"
  [ "$np" = 4 ] && ! mpi_available && continue
  d="$scratch/implicit$np$kernel"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=2, diffusion_implicit=.true., alpha_diff=3.0" \
    "iteration=relax_kernel='$kernel'"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "implicit $kernel, np=$np: status $status"; continue; }
  report='^ *Diffusion initial res:'
  [ "$kernel" = direct ] && report='^ *Direct solver for implicit diffusion'
  [ "$(grep -c "$report" "$d/log")" -ge 2 ] || fail "implicit $kernel, np=$np: solves"
  [ "$(grep -c 'After diffusion: Tmin,Tmax,dTmax =' "$d/log")" = 2 ] || fail "implicit $kernel, np=$np: accepted steps"
  grep -q "requires diffusion_implicit" "$d/log" && fail "implicit $kernel, np=$np: explicit warning"
done

# A radiative top: each step reports the surface balance (five lines) after
# its conduction, explicit on every layout and implicit by the dense solve;
# the surface lies between the equilibrium temperature and the top cell,
# the same on every layout. Non-dimensional units are refused at start-up.
# A weak loss (atmosphere_heatloss_factor) and a thin boundary layer put the
# surface well inside the bracket.
rad_keys=("boundaries=topT_mode='radiative', topT_val=1500.0, tsurf_eqm=1400.0, atmosphere_heatloss_factor=1e7"
  "melt=magma_toptbl_const=1e-9")
for c in "0|explicit" "${layouts[-1]}|explicit" "0|direct"; do
  IFS='|' read -r np kind <<< "$c"
  d="$scratch/radiative$np$kind"; mkdir -p "$d"
  extra=("timein=nsteps=3, nwrite=10")
  # The implicit first step is long (45 Myr); the flow of this box's unit
  # viscosity then allows a time step below the rounding of that time, which
  # ends the run as a clock that no longer advances: one step only.
  [ "$kind" = direct ] && extra=("timein=nsteps=1, nwrite=10, diffusion_implicit=.true." "iteration=relax_kernel='direct'")
  write_small_par "$d/par" "${extra[@]}" "${rad_keys[@]}"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "radiative $kind, np=$np: status $status"; tail -20 "$d/log"; continue; }
  [ "$(grep -c '^   Radiative surface temperature   (K) : min = ' "$d/log")" -ge 3 ] ||
    fail "radiative $kind, np=$np: surface lines"
  for label in "& T drop over surface TBL (K)" "& T drop from grid point  (K)" "& internal heat flux (W/m2)" \
    "&  kcond_tot (W/m-K)"; do
    [ "$(grep -cF -- "$label" "$d/log")" = "$(grep -c 'Radiative surface temperature' "$d/log")" ] ||
      fail "radiative $kind, np=$np: '$label' lines"
  done
  # min <= mean <= max, between the equilibrium 1400 K and the top cell 1500 K.
  grep 'Radiative surface temperature' "$d/log" | sed 's/.*min = //; s/, mean = / /; s/, max = / /' |
    awk '{ if (!($1 > 1400 && $1 <= $2 && $2 <= $3 && $3 < 1500)) exit 1 }' ||
    fail "radiative $kind, np=$np: surface temperatures"
done
if [ "${#layouts[@]}" = 2 ]; then
  diff <(grep -A4 'Radiative surface' "$scratch/radiative0explicit/log") \
    <(grep -A4 'Radiative surface' "$scratch/radiative${layouts[-1]}explicit/log") > /dev/null ||
    fail "radiative: reports differ between layouts"
fi
d="$scratch/radnondim"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=1" "${rad_keys[@]}" "switches=dimensional_units=.false."
run_in "$d" 0
refused "$d" "radiative non-dimensional" "radiative surface requires DIMensional units"

finish energy_loop
