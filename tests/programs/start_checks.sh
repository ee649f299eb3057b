#!/usr/bin/env bash
# The option checks of the start-up in the real programs: the unit banner
# and the boundary summary for a few keyword combinations, and refusals of
# bad combinations, which must end the run with their message and a
# non-zero status on one and on four processes without a hang.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); else echo "no MPI program: one-process runs only"; fi

# settings_of TEXT : the GROUP=TEXT settings of a table entry, separated by ';'.
settings_of() { IFS=';' read -r -a settings <<< "$1"; }

# Summaries: settings | lines that must stand in the log, in this order.
# Only process 0 prints them: the heading of the summary stands once.
summaries=(
  "|********** DIMENSIONAL units|     x boundaries: periodic & periodic|     Top boundary: free slip|  Bottom boundary: free slip"
  "boundaries=x_bc='rr', topv_mode='rigid'|     x boundaries: reflecting & reflecting|     Top boundary: rigid"
  "switches=dimensional_units=.false.|********** NON-dimensional units"
  "boundaries=topv_mode='permeable', botv_mode='permeable', x_bc='pp'|     x boundaries: permeable & permeable|     Top boundary: permeable|  Bottom boundary: permeable"
  "geometry=shape='spherical', nxtot=8, nytot=8, nztot=8;boundaries=x_bc='rr', y_bc='nn', topv_mode='spreading', botv_mode='moving'| Theta boundaries: reflecting & reflecting|   Phi boundaries: no slip (rigid) & no slip (rigid)|     Top boundary: rigid with spreading centre|  Bottom boundary: rigid and moving wrt top"
  "boundaries=topt_mode='TidallyLocked', topv_mode='convergence'|     Top boundary: rigid|   Tidally-locked mean surface temperature = "
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${summaries[@]}"; do
    IFS='|' read -r -a parts <<< "$c"
    d="$scratch/summary$np.$i"; mkdir -p "$d"; i=$((i + 1))
    settings_of "${parts[0]}"
    write_small_par "$d/par" "timein=nsteps=0" "${settings[@]}"
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "summary '${parts[0]}', np=$np: status $status"; cat "$d/log"; continue; }
    in_order "$d/log" "${parts[@]:1}" || fail "summary '${parts[0]}', np=$np"
    n=$(grep -cxF ' ********** Boundary conditions **********' "$d/log")
    [ "$n" = 1 ] || fail "summary '${parts[0]}', np=$np: heading printed $n times"
  done
done

# Refusals: settings | who prints (0: process 0, all: every process) | exact
# message line. Each distinct refusal of the unit, boundary and continent
# checks; the y letters need a grid with more than one cell along y.
refusals=(
  "refstate=nradiogenic=7|0| ERROR: too many radiogenic isotopes"
  "refstate=drho_surf=1.0|0| ERROR: set drho_surf & drho_cmb to sensible dimensional values"
  "refstate=drho_cmb=1.0|0| ERROR: set drho_surf & drho_cmb to sensible dimensional values"
  "boundaries=botv_mode='sticky'|0| ERROR: botV_mode not recognized:sticky           set to rigid, free-slip, or moving"
  "boundaries=topv_mode='Rigid'|0| ERROR: topV_mode not recognized:Rigid            set to rigid,free-slip,moving,spreading,extension,plates:Vosk,plates:Pannor,plates:grid"
  "refstate=core_cooling=.true.;boundaries=bott_mode='flux'|0| ERROR: core_cooling requires botT_mode='iso'"
  "boundaries=x_bc='wr'|all| ERROR: none or both x sides must be permeable"
  "boundaries=x_bc='rs', topv_mode='moving'|all| ERROR: none or both x sides must be set shear velocity"
  "boundaries=x_bc='ss'|all| ERROR: top must have specified velocity for x_bc=ss"
  "boundaries=x_bc='yy'|all| ERROR: x_bc=y only valid with Yin-Yang grid"
  "boundaries=x_bc='rq'|all| ERROR: unrecognised x boundary condition"
  "geometry=nytot=4;boundaries=y_bc='pw'|all| ERROR: none or both y sides must be permeable"
  "geometry=nytot=4;boundaries=y_bc='yr'|all| ERROR: y_bc=y only valid with Yin-Yang grid"
  "geometry=nytot=4;boundaries=y_bc='ss'|all| ERROR: unrecognised y boundary condition"
  "switches=cont_rafts=.true., cont_tracers=.true.|all| ERROR: both cont_rafts and cont_tracers enabled"
  "continents=ncont=17|all| ERROR: ncont must not exceed 16"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${refusals[@]}"; do
    IFS='|' read -r setting who message <<< "$c"
    settings_of "$setting"
    d="$scratch/refusal$np.$i"; mkdir -p "$d"; i=$((i + 1))
    write_small_par "$d/par" "${settings[@]}"
    run_in "$d" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$setting, np=$np: status $status"
    want=1
    [ "$who" = all ] && [ "$np" != 0 ] && want=$np
    n=$(grep -cxF -- "$message" "$d/log")
    [ "$n" = "$want" ] || { fail "$setting, np=$np: line '$message' printed $n times, not $want"; cat "$d/log"; }
    [ -e "$d/run_time.dat" ] && fail "$setting, np=$np: a time series was started"
  done
done

finish start_checks
