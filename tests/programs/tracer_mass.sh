#!/usr/bin/env bash
# Tracer mass in the real programs, one table of cases run on one process and
# on four: each case runs all its steps on both layouts, and what it checks
# holds on both.
#   melting box: start-up melting and eruption concentrate the tracer copies
#     on the bottom processes of a split; the run goes on (merging after each
#     start-up melt iteration, stores that grow), and the tracer mass at the
#     end is the same on both layouts to 1e-10.
#   Yin-Yang shell: each tracer is held by one block, the other keeps a copy
#     of it where it covers the overlap, and the mass check counts the held
#     tracers; without melting every step's change is rounding (below 1e-10
#     of the mass) on both layouts. A shell of 2000 tracers stopped at step 7
#     with "ERROR: Serious non-conservation of tracer mass" (+0.139 per
#     cent) when both blocks moved their own records of a tracer. Placed
#     with jitter, the shell keeps the same time series on both layouts.
#   composition mass without melting, with the actual density and a
#     primordial layer, and with basalt and harzburgite everywhere:
#     Cmass_error compares tracer masses with tracer masses and stays at
#     rounding (it was the density ratio, and 100 per cent).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

box="switches=tracers=.true., melting=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|geometry=shape='cartesian', nxtot=32, nytot=1, nztot=32, aspect_ratio=1.0,1.0|refstate=ra0=1.0e5, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|t_init=imode_t='bmB4'|viscosity=ietalaw=0|melt=harzburgite_melts=.true., cf_dependent_tmelting=.true., eruption=.true., intrusion=.true., erupt_fraction=0.1, intrude_fraction=0.1, solidus_function='linear', tsol0=0.3, dtsol_dz=0.3, latent_heat=0.5|tracersin=ntracers=20880, imode_tra='even', basalt_harzburgite=.true."

shell="switches=tracers=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|boundaries=topt_val=0.0, bott_val=1.0|geometry=shape='yinyang', nxtot=8, nytot=24, nztot=4|multi=nzmin=2|refstate=ra0=1.0e4|t_init=imode_t='lm=21'|tracersin=ntracers=2000, imode_tra='even+ran'"
small="switches=tracers=.true., dimensional_units=.false.|geometry=shape='cartesian', nxtot=16, nytot=1, nztot=16, aspect_ratio=1.0,1.0|refstate=ra0=1.0e5, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|t_init=imode_t='bmB4'|viscosity=ietalaw=0"

# name : steps : checks (comma-separated) : parameter groups ('|'-separated)
cases=(
  "melting_box:2:same_mass:$box"
  "shell:10:mass_kept,same_series:$shell"
  "dens_actual:3:cmass:$small|switches=dens_actual=.true.|tracersin=ntracers=2000, imode_tra='even', primordial_layer=.true., d_primordial=0.3"
  "basalt_harzburgite:3:cmass:$small|tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true."
)

# Last tracer mass over cell mass of a log.
final_mass() { grep -F "total tracer mass / total cell mass  :" "$1" | tail -1 | awk '{ print $NF }'; }

for row in "${cases[@]}"; do
  IFS=':' read -r name steps checks params <<< "$row"
  IFS='|' read -r -a pars <<< "$params"
  for np in "${layouts[@]}"; do
    d="$scratch/$name$np"; mkdir -p "$d"
    write_par "$d/par" "ioin=output_file_stem='run'" "${pars[@]}" "timein=nsteps=$steps, nwrite=1000"
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "$name, np=$np: status $status"; tail -20 "$d/log"; continue; }
    [ "$(grep -c '^\*\+Time step :' "$d/log")" = "$steps" ] || fail "$name, np=$np: not $steps steps"
  done
  for check in ${checks//,/ }; do
    case "$check" in
      same_mass)
        m0=$(final_mass "$scratch/${name}0/log")
        [ -n "$m0" ] || { fail "$name: no tracer mass line"; continue; }
        for np in "${layouts[@]:1}"; do
          m=$(final_mass "$scratch/$name$np/log")
          awk -v a="$m0" -v b="$m" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(b != "" && d <= 1e-10 * a) }' ||
            fail "$name, np=$np: tracer mass $m, one process $m0"
        done ;;
      mass_kept)
        # Every step's change of the tracer mass (per cent) is rounding.
        for np in "${layouts[@]}"; do
          grep -F -- "  total tracer mass : " "$scratch/$name$np/log" |
            awk '{ v = $NF + 0; if (v < 0) v = -v; if (v > 1e-8) bad = 1; n++ } END { exit bad || n < 1 }' ||
            fail "$name, np=$np: tracer mass changes"
        done ;;
      same_series)
        # Every value of the time series agrees with one process to 1e-10.
        for np in "${layouts[@]:1}"; do
          paste -d'\n' "$scratch/${name}0/run_time.dat" "$scratch/$name$np/run_time.dat" |
            awk 'NR % 2 == 1 { n = split($0, a); next }
                 { m = split($0, b); rows++; if (m != n) bad = 1
                   for (i = 1; i <= n; i++) if (a[i] != b[i]) {
                     d = a[i] - b[i]; s = a[i] + 0; if (d < 0) d = -d; if (s < 0) s = -s
                     if (d > 1e-10 * s) bad = 1 } }
                 END { exit bad || rows < 2 }' ||
            fail "$name, np=$np: time series differs from one process"
        done ;;
      cmass)
        for np in "${layouts[@]}"; do
          awk 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Cmass_error") k = i; next }
               { v = $k + 0; if (v < 0) v = -v; if (v > 1e-8) bad = 1; n++ }
               END { exit !k || bad || n < 1 }' "$scratch/$name$np/run_time.dat" ||
            fail "$name, np=$np: Cmass_error"
        done ;;
      *) fail "$name: unknown check $check" ;;
    esac
  done
done

finish tracer_mass
