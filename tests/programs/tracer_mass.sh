#!/usr/bin/env bash
# Tracer mass in the real programs, one table of cases run on one process and
# on four: each case runs all its steps on both layouts, and what it checks
# holds on both.
#   melting box: start-up melting and eruption concentrate the tracer copies
#     on the bottom processes of a split; the run goes on (merging after each
#     start-up melt iteration, stores that grow), and the tracer mass at the
#     end is the same on both layouts to 1e-10.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

box="switches=tracers=.true., melting=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|geometry=shape='cartesian', nxtot=32, nytot=1, nztot=32, aspect_ratio=1.0,1.0|refstate=ra0=1.0e5, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|t_init=imode_t='bmB4'|viscosity=ietalaw=0|melt=harzburgite_melts=.true., cf_dependent_tmelting=.true., eruption=.true., intrusion=.true., erupt_fraction=0.1, intrude_fraction=0.1, solidus_function='linear', tsol0=0.3, dtsol_dz=0.3, latent_heat=0.5|tracersin=ntracers=20880, imode_tra='even', basalt_harzburgite=.true."

# name : steps : checks (comma-separated) : parameter groups ('|'-separated)
cases=(
  "melting_box:2:same_mass:$box"
)

# Last tracer mass over cell mass of a log.
final_mass() { grep -F "total tracer mass / total cell mass  :" "$1" | tail -1 | awk '{ print $NF }'; }

for row in "${cases[@]}"; do
  IFS=':' read -r name steps checks params <<< "$row"
  IFS='|' read -r -a pars <<< "$params"
  for np in "${layouts[@]}"; do
    d="$scratch/$name$np"; mkdir -p "$d"
    write_small_par "$d/par" "${pars[@]}" "timein=nsteps=$steps, nwrite=1000"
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
      *) fail "$name: unknown check $check" ;;
    esac
  done
done

finish tracer_mass
