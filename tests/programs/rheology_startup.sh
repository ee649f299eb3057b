#!/usr/bin/env bash
# The rheology at start-up of the real programs: an Arrhenius law prints the
# prefactor table, the slot count, the viscosity summary and one profile row
# per layer along the reference adiabat, the same on 1 and 2 processes; the
# time loop reports the viscosity contrast of every pass.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); fi

for np in "${layouts[@]}"; do
  d="$scratch/arrhenius$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=1" "viscosity=ietalaw=1, e_eta=80*3e5, eta0=1e21, t0_eta=1600, d0_eta=1.5e5, eta_max=1e25, eta_min=1e18"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "arrhenius, np=$np: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "********* Viscosity *********" \
    " lyr sys  Ediff     Edisl     Vdiff    Vdisl      Adiff    Adisl" \
    " --- deta_p is applied at *reference T&d* ---" \
    "   1   1 3.000E+05 3.000E+05 0.000E+00 0.000E+00" \
    "  Number of viscosity values per cell =            8" "   Diffusion creep included" \
    "   Viscosity variation - diffusion creep :" "                 surf, cmb, ratio : " \
    " -----Viscosity profile for reference adiabat & basalt fraction-----" \
    "   depth(km)        T(K)     density(kg/m3) pressure(GPa) viscosity(Pa.s)" \
    "**********Initialising fields***********" "Inter-cell visc jump in x,y,z:" \
    "------------------------FINISHED--------------------------" || fail "arrhenius, np=$np: console sequence"
  rows=$(awk '/depth\(km\) +T\(K\) +density/ { on = 1; next } on && NF == 5 { n++ } on && NF != 5 { on = 0 } END { print n + 0 }' "$d/log")
  [ "$rows" = 16 ] || fail "arrhenius, np=$np: $rows profile rows, want 16"
  [ "$(grep -c 'Inter-cell visc jump in x,y,z:' "$d/log")" = 2 ] || fail "arrhenius, np=$np: contrast lines"
done
if [ "${#layouts[@]}" = 2 ]; then
  diff <(sed -n '/Viscosity \*\*/,/Initialising/p' "$scratch/arrhenius0/log") \
    <(sed -n '/Viscosity \*\*/,/Initialising/p' "$scratch/arrhenius2/log") > /dev/null ||
    fail "arrhenius: start-up summary differs between 1 and 2 processes"
fi

finish rheology_startup
