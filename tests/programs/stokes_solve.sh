#!/usr/bin/env bash
# The Stokes solve of the time loop in the real programs: the example
# advances with a non-zero flow, every pass prints the scale, the initial
# residual and one line per cycle in their fixed formats, and the timing
# table fills its per-level rows; the outer iteration of a flow-dependent
# viscosity numbers its passes from 0 and stops at its tolerance or its
# limit (with a warning) in the multigrid and the single-grid solve, alike
# on one and on two processes; a solve that diverges or turns non-finite
# ends the run on every layout without a hang (the coarse levels of two
# processes live on one), and the solver settings this build refuses end it
# at start-up.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(2); else echo "no MPI program: one-process runs only"; fi

# The example cut to five passes (steps 0 to 4), each with its scale, its
# initial residual and its cycles numbered from 1.
d="$scratch/example"; mkdir -p "$d"
sed 's/^ *nsteps *=.*/  nsteps = 4/' "$ORVANE_SOURCE/examples/convection_2d.par" > "$d/convection_2d.par"
run_in "$d" 0 convection_2d.par
[ "$status" = 0 ] || { fail "example: status $status"; tail -20 "$d/log"; }
[ "$(grep -cE '^(for RHS - )?rms rhs :  [0-9]\.[0-9]{2}E[-+][0-9]{2}$' "$d/log")" = 5 ] ||
  fail "example: not one scale line '(a,1pe10.2)' per pass"
awk -v n=5 '
  /^  Initial rrms :/ { if (length($0) != 74 || substr($0, 17, 4) != "   0") bad = bad "initial: " $0 "\n"
                        ++passes; next_cycle = 1 }
  /^  Cycle & rrms :/ { if (length($0) != 74 || substr($0, 17, 4) + 0 != next_cycle) bad = bad "cycle: " $0 "\n"
                        ++next_cycle; ++cycles }
  END { if (passes != n || cycles < n || bad != "") { printf "%s%d passes, %d cycles\n", bad, passes, cycles; exit 1 } }
' "$d/log" || fail "example: residual lines"
awk 'NR > 1 && !($9 > 0) { exit 1 } END { if (NR != 6) exit 1 }' "$d/convection_2d_time.dat" ||
  fail "example: Vrms of the time series not positive in each of the 5 rows"
# Levels 0 to 3 of the 32 x 32 grid, each with a share and positive times.
awk '/--------Solution time on each grid---------/ { on = 1; next }
  on && /^ *[0-9]+ +[0-9.]+%/ { if ($1 != rows || !($3 > 0) || length($0) != 43) exit 1; ++rows }
  END { exit rows != 4 }' "$d/log" || fail "example: per-level timing rows"

# The outer viscosity iteration of dislocation creep: settings | the
# numbers of the "Viscosity Iteration" lines of the first pass ("-": 0, 1, 2
# ... up to the first change of at most eta_conv, fewer than maxits_eta) |
# whether it ends at its limit with a warning.
visc="viscosity=dislocation_creep=.true., stress0_eta=100.0"
outer=(
  "|-|no"
  "viscosity=maxits_eta=3, eta_conv=1.0e-12|0 1 2|yes"
  "switches=multig_solve=.false.;viscosity=maxits_eta=1, eta_conv=1.0e-12;iteration=maxits=5|0 1|yes"
)
i=0
for c in "${outer[@]}"; do
  IFS='|' read -r setting numbers limit <<< "$c"
  IFS=';' read -r -a settings <<< "$setting"
  # The long converging case runs on one process only.
  nps=("${layouts[@]}")
  [ "$numbers" = - ] && nps=(0)
  for np in "${nps[@]}"; do
    d="$scratch/outer$i.$np"; mkdir -p "$d"
    write_small_par "$d/par" "timein=nsteps=0" "switches=dimensional_units=.false." "t_init=imode_t='bmB4'" \
      "$visc" "${settings[@]}"
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "outer '$setting', np=$np: status $status"; continue; }
    grep -E '^Viscosity Iteration [ 0-9]{5}: rms change =  [ -][0-9]\.[0-9]{4}E[-+][0-9]{2}$' "$d/log" > "$d/lines"
    got=$(awk '{ printf "%s%d", (NR > 1 ? " " : ""), $3 }' "$d/lines")
    want=$numbers
    [ "$numbers" = - ] && want=$(seq -s ' ' 0 $(($(wc -l < "$d/lines") - 1)))
    [ -n "$got" ] && [ "$got" = "$want" ] || fail "outer '$setting', np=$np: passes '$got', want '$numbers'"
    n=$(grep -c "WARNING: viscosity iteration not converged after" "$d/log")
    [ "$n" = "$([ "$limit" = yes ] && echo 1 || echo 0)" ] || fail "outer '$setting', np=$np: $n limit warnings"
    if [ "$limit" = no ]; then
      awk '{ c = $NF + 0 } NR < n && c <= 0.01 { exit 1 } END { exit !(c <= 0.01 && NR < 20) }' \
        n="$(wc -l < "$d/lines")" "$d/lines" || fail "outer '$setting', np=$np: does not stop at the first change of at most eta_conv"
    fi
  done
  if [ ${#nps[@]} = 2 ]; then
    cmp -s "$scratch/outer$i.0/lines" "$scratch/outer$i.2/lines" || fail "outer '$setting': 1 and 2 processes differ"
  fi
  i=$((i + 1))
done

# Ends of the run: settings | message line | who prints (0: process 0 once;
# any: at least once) | layouts (all, or 0: the start-up refusals, which
# every process meets alike).
stops=(
  "iteration=alpha_mom=1.5|ERROR : Severe problems with multigrid convergence|0|all"
  "iteration=alpha_mom=2.5| ERROR in relax_all: residual norms not finite: rrms|any|all"
  "viscosity=maxits_eta=0|ERROR: maxits_eta = 0: the outer viscosity iteration needs at least one pass|0|0"
  "multi=direct_coarse_soln=.true.|ERROR: direct_coarse_soln: a direct solution on the coarsest level is not available (direct_coarse_soln needs updating)|0|0"
)
i=0
for c in "${stops[@]}"; do
  IFS='|' read -r setting message who where <<< "$c"
  nps=("${layouts[@]}")
  [ "$where" = 0 ] && nps=(0)
  i=$((i + 1))
  for np in "${nps[@]}"; do
    d="$scratch/stop$i.$np"; mkdir -p "$d"
    write_small_par "$d/par" "timein=nsteps=0" "switches=dimensional_units=.false." "t_init=imode_t='bmB4'" "$setting"
    run_in "$d" "$np"
    [ "$status" != 0 ] && [ "$status" != 124 ] || fail "$setting, np=$np: status $status"
    n=$(grep -cF -- "$message" "$d/log")
    if [ "$who" = 0 ]; then
      [ "$n" = 1 ] && grep -qxF -- "$message" "$d/log" || fail "$setting, np=$np: message printed $n times"
    else
      [ "$n" -ge 1 ] || fail "$setting, np=$np: no message"
    fi
  done
done

finish stokes_solve
