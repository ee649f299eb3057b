#!/usr/bin/env bash
# Tracers in the real programs: a run with tracers creates them, moves and
# counts them every step and writes a tracer file with every frame, alike on
# every layout; the tracer-advection benchmark reports its final position;
# composition comes from typed tracers every step; tracers carry temperature
# and surface ages and feed the basalt profile; the tracer switches this
# build cannot serve are refused at start-up.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

for np in "${layouts[@]}"; do
  d="$scratch/run$np"; mkdir -p "$d"
  write_small_par "$d/par" "switches=tracers=.true., dimensional_units=.false." "timein=nsteps=3, nwrite=2" \
    "t_init=imode_t='bmB4'" "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false., trapercell_write=.true." \
    "tracersin=ntracers=300, imode_tra='even', tracers_recstartpos=.true., tracers_strain=.true., trastrain_diagnostics=.true."
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "run, np=$np: status $status"; cat "$d/log"; continue; }
  in_order "$d/log" "Initializing tracers : even" "  Adjusting #tracers from " "  Initialized " \
    "CHECKING MASS & TRACE ELEMENT CONSERVATION:" "Writing tracers :" || fail "np=$np: start-up lines"
  # The lattice count, kept by every step.
  n=$(grep '^   Adjusting #tracers from ' "$d/log" | awk '{ print $NF }')
  [ -n "$n" ] && [ "$(grep -c "^   Tracer advection: total #tracers = *$n\$" "$d/log")" = 3 ] ||
    fail "np=$np: tracer counts"
  grep -q '^Entrainment above fractional depth 0.500 = ' "$d/log" || fail "np=$np: entrainment line"
  [ "$(grep -c '^ Tracer stretching f_mean, f_max = ' "$d/log")" = 3 ] || fail "np=$np: stretching lines"
  for frame in 00000 00001; do
    [ -f "$d/run_tra$frame" ] || fail "np=$np: no tracer file of frame $frame"
    # The tracer count is a scalar field file like the temperature.
    [ -f "$d/run_tpc$frame" ] && [ "$(stat -c %s "$d/run_tpc$frame")" = "$(stat -c %s "$d/run_t$frame")" ] ||
      fail "np=$np: tracer count file of frame $frame"
  done
  grep -q '^Tracers: #/cell(raw)=' "$d/log" || fail "np=$np: tracer count line"
  ls "$d" | grep -q '\.tmp$' && fail "np=$np: a temporary file was left"
done
if [ "${#layouts[@]}" -gt 1 ]; then
  # The header (counts, names, mass) is the same on every layout.
  for np in "${layouts[@]:1}"; do
    cmp -s <(head -c 200 "$scratch/run0/run_tra00000") <(head -c 200 "$scratch/run$np/run_tra00000") ||
      fail "np=$np: tracer file header differs from one process"
  done
fi

# Tracers that carry temperature, surface ages, continents and the basalt profile: the
# temperature is rebuilt from the tracers at the start and every step, the
# surface ages are reported every step, and every frame (steps 0, 2 and the
# last, 3) appends one record of 2 + 17 columns to the basalt profile.
d="$scratch/carry"; mkdir -p "$d"
write_small_par "$d/par" "switches=tracers=.true., cont_tracers=.true., dimensional_units=.false." \
  "timein=nsteps=3, nwrite=2" "t_init=imode_t='bmB4'" "ioin=morbprof_write=.true." \
  "continents=ncont=1, cont_radius=0.3" \
  "tracersin=ntracers=1000, imode_tra='continents', tracers_temperature=.true., tracers_surfage=.true., d_archean=0.2"
run_in "$d" 0
if [ "$status" = 0 ]; then
  in_order "$d/log" "  Tracers treat temperature" " Continents." "  Continental margins are vertical." \
    "  Tracers: #masses/cell(raw,lin)=" \
    "--- TRACER-BASED SURFACE AGES ---" "**********************Time step :" "  Tracers: #masses/cell(raw,lin)=" ||
    fail "carry: lines"
  [ "$(grep -c -- '--- TRACER-BASED SURFACE AGES ---' "$d/log")" = 4 ] || fail "carry: surface ages every step"
  f="$d/run_BasaltDepthTime.dat"
  [ -f "$f" ] && [ "$(wc -l < "$f")" = 3 ] && [ "$(awk '{ print NF }' "$f" | sort -u)" = 19 ] ||
    fail "carry: basalt profile records"
else
  fail "carry: status $status"; cat "$d/log"
fi

# The temperature rebuilt from the tracers by linear weights is the same on
# one process and on four (split in x and z): the weights that reach a
# neighbouring process's cells are added there, not dropped or kept on the
# tracer's own side.
if mpi_available; then
  : "${ORVANE_TOOL_FIELD_DIFF:?}"
  for np in 0 4; do
    d="$scratch/ttr$np"; mkdir -p "$d"
    write_small_par "$d/par" "switches=tracers=.true., dimensional_units=.false." "timein=nsteps=0" \
      "t_init=imode_t='bmB4'" "boundaries=topt_val=0.0, bott_val=1.0" \
      "tracersin=ntracers=4000, imode_tra='even', tracers_temperature=.true."
    run_in "$d" "$np"
    [ "$status" = 0 ] || { fail "tracer temperature, np=$np: status $status"; cat "$d/log"; }
  done
  out=$("$ORVANE_TOOL_FIELD_DIFF" 16 1 16 _t "$scratch/ttr0/run" 0 "$scratch/ttr4/run" 0)
  awk '/^cells / { ok = $2 == 256 && $6 <= 1e-12 } END { exit !ok }' <<< "$out" ||
    fail "tracer temperature differs between one and four processes: $(tail -1 <<< "$out")"
fi

# The tracer-advection benchmark: one tracer in the analytic cell flow.
d="$scratch/wqn"; mkdir -p "$d"
write_small_par "$d/par" "switches=tracers=.true., wqn_bm=.true., dimensional_units=.false." "timein=nsteps=2" \
  "tracersin=imode_tra='wqn_bm', tracers_advord=4"
run_in "$d" 0
[ "$status" = 0 ] || { fail "wqn_bm: status $status"; cat "$d/log"; }
[ "$(grep -c '^ FINAL TRACER POSITION + ERROR =' "$d/log")" = 1 ] || fail "wqn_bm: final position line"

i=0
# Composition from typed tracers: every step rebuilds the fields from the
# tracers; without melting 100 steps of convection keep the tracer count,
# the tracer mass and the basalt mass, every type (basalt-harzburgite,
# primordial, metal) keeps its tracers and their masses, and the time
# series carries the composition mass error, 0 to rounding: the tracers
# keep the composition they were placed with.
convection="switches=tracers=.true., dimensional_units=.false., dens_actual=.false., dens_strat=.false.|refstate=ra0=1.0e4, di0=0.0|boundaries=topt_val=0.0, bott_val=1.0, x_bc='rr'|viscosity=ietalaw=0|t_init=imode_t='bmB4'"
IFS='|' read -r -a convection <<< "$convection"
for np in "${layouts[@]}"; do
  d="$scratch/comp$np"; mkdir -p "$d"
  steps=100
  write_small_par "$d/par" "${convection[@]}" "timein=nsteps=$steps, nwrite=$steps" \
    "ioin=output_file_stem='run', tra_write=.true., delete_old_trafiles=.false." \
    "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true., metal=.true., d_metal=0.1, b_basalt=0.2, b_metal=1.0, primordial_layer=.true., d_primordial=0.2, d_crust=0.3"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "composition, np=$np: status $status"; cat "$d/log"; continue; }
  [ "$(grep -c '^   Tracers: #masses/cell(wtd,lin)=' "$d/log")" = 1 ] || fail "np=$np: start-up fields"
  [ "$(grep -c '^for RHS -    Tracers: #masses/cell(wtd,lin)=.*; C3=' "$d/log")" = $((steps + 1)) ] ||
    fail "np=$np: fields per step"
  [ "$(grep '^   Tracer advection: total #tracers =' "$d/log" | sort -u | wc -l)" = 1 ] || fail "np=$np: count changed"
  # One process sums in one order: exactly 0; several processes group the
  # sum differently as tracers change process, a few units of rounding.
  limit=0; [ "$np" = 0 ] || limit=1e-12
  for what in "total tracer mass :" "basalt mass       :"; do
    [ "$(grep -cF -- "$what" "$d/log")" = "$steps" ] &&
      grep -F -- "$what" "$d/log" | awk -v l="$limit" '{ v = $NF + 0; if (v > l || -v > l) exit 1 }' ||
      fail "np=$np: $what not kept"
  done
  # The tracer files of the first and the last frame hold the same
  # (type, mass) pairs: each type keeps its count and its mass exactly.
  type_col=$(awk '$2 == "Type" { print $1; exit }' "$d/log")
  mass_col=$(awk '$2 == "Mass" { print $1; exit }' "$d/log")
  [ -n "$type_col" ] && [ -n "$mass_col" ] || fail "np=$np: no type or mass slot"
  type_mass() {
    local f="$1" nb nvar total
    nb=$(( $(od -A n -t d4 -N 4 "$f") % 100 ))
    nvar=$(od -A n -t d4 -j 20 -N 4 "$f")
    total=$(od -A n -t d4 -j 24 -N $((4 * nb)) "$f" | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s }')
    od -A n -v -t f4 -j $(( $(stat -c %s "$f") - 4 * nvar * total )) -w$((4 * nvar)) "$f" |
      awk -v t="$type_col" -v m="$mass_col" '{ print $t, $m }' | sort -g
  }
  first="$(type_mass "$d/run_tra00000")"
  [ "$(awk '{ print $1 }' <<< "$first" | sort -u | wc -l)" = 3 ] || fail "np=$np: not three tracer types"
  [ "$first" = "$(type_mass "$d/run_tra00001")" ] || fail "np=$np: a type's tracers or masses changed"
  awk '{ n[$1]++; m[$1] += $2 } END { for (t in n) printf "np='"$np"': type %s: %d tracers, mass %.9g\n", t, n[t], m[t] }' <<< "$first"
  awk 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Cmass_error") k = i; if (!k) exit 1; next }
       { if ($k !~ /^-?[0-9]\.[0-9]+E[-+][0-9]+$/) exit 1; v = $k + 0; if (v > 1e-10 || -v > 1e-10) exit 1; n++ }
       END { if (!n) exit 1 }' "$d/run_time.dat" || fail "np=$np: Cmass_error column"
done

# A sticky-air layer and a primordial layer; oxide fractions with
# continental crust.
for setting in "boundaries=air_layer=.true., air_thickness=0.1|tracersin=primordial_layer=.true., d_primordial=0.2" \
  "tracersin=oxides_compositions=.true., continental_crust=.true., d_ccrust=0.1, ddens_sio2=0.1"; do
  IFS='|' read -r -a extra <<< "$setting"
  d="$scratch/kind$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "${convection[@]}" "timein=nsteps=2, nwrite=10" \
    "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true." "${extra[@]}"
  run_in "$d" "${layouts[-1]}"
  [ "$status" = 0 ] || { fail "$setting: status $status"; cat "$d/log"; continue; }
  [ "$(grep -c '^for RHS -    Tracers: #masses/cell(wtd,lin)=.*; C3= 0.000 - 1.000' "$d/log")" = 3 ] ||
    fail "$setting: third field"
done

# Trace elements ride on the tracers and decay every step; water is taken
# up near the surface.
d="$scratch/te"; mkdir -p "$d"
write_small_par "$d/par" "${convection[@]}" "timein=nsteps=3, nwrite=10" \
  "tracersin=ntracers=2000, imode_tra='even', basalt_harzburgite=.true., traceelement_k_ar=.true., traceelement_water=.true., ingas_water=.true., initialconcentration_40k=1.0"
run_in "$d" "${layouts[-1]}"
[ "$status" = 0 ] || { fail "trace elements: status $status"; cat "$d/log"; }
grep -q '^   Tracers track 40K, 36Ar & 40Ar' "$d/log" || fail "trace elements: layout line"
[ "$(grep -c '^ CHECKING MASS & TRACE ELEMENT CONSERVATION:' "$d/log")" = 4 ] || fail "trace elements: conservation checks"

# Grain size grows on tracers at their own temperature in a dimensional
# run, and the viscosity reads it from the grain-size field (ln of the size,
# 4.605 for the initial 100) that every step rebuilds from the tracers.
d="$scratch/grain"; mkdir -p "$d"
write_small_par "$d/par" "switches=tracers=.true." "timein=nsteps=3, nwrite=10" \
  "viscosity=ietalaw=0, eta0=1e21, eta_max=1e25, eta_min=1e18, rheopref=80*1e-12" \
  "tracersin=ntracers=2000, tracers_temperature=.true., track_grainsize=.true."
run_in "$d" 0
if [ "$status" = 0 ]; then
  in_order "$d/log" "  Tracers track grain size" "   Tracers: #masses/cell(wtd,lin)=   5.2 -   10.1; C1= 4.605 - 4.605" \
    " Grain Size Evolution" "for RHS -    Tracers: #masses/cell(wtd,lin)=" || fail "grain size: lines"
  [ "$(grep -c '^ Grain Size Evolution$' "$d/log")" = 3 ] || fail "grain size: not evolved every step"
  # The sizes grew from 100 and stay within [1, 1e7]: ln between 4.605 and 16.118.
  grep '^for RHS -    Tracers: #masses/cell(wtd,lin)=' "$d/log" | tail -n +2 |
    awk -F'C1=' '{ split($2, v, "-"); if (!(v[1] + 0 > 4.605 && v[2] + 0 <= 16.119)) exit 1 } END { if (NR != 3) exit 1 }' ||
    fail "grain size: field out of range"
else
  fail "grain size: status $status"; cat "$d/log"
fi

# Switches that need parts of the tracer system this build does not have,
# grain-size settings it cannot serve, and tracer counts that give no
# storage or leave the 32-bit range.
stops=(
  "tracersin=ingas_water=.true.|ERROR: ingas_water needs traceelement_water (the water slot of the tracers)"
  "tracersin=tracers_surfage=.true., tracers_everywhere=.false.|ERROR: tracers_surfage needs tracers_everywhere=.true."
  "tracersin=ntracers=0|ERROR: ntracers = 0 must be at least 1 and at most 268435456"
  "tracersin=ntracers_per_cell=10000000|ERROR: ntracers_per_cell = 10000000 gives 2560000000 tracers, more than 268435456"
  "tracersin=tracers_temperature=.true., track_grainsize=.true.|ERROR: track_grainsize needs positive strain-rate prefactors rheopref(1,4,1) and rheopref(2,4,1) (the dislocation share of the damage work), or renormrheoparstoanticipategs"
)
for c in "${stops[@]}"; do
  IFS='|' read -r setting message <<< "$c"
  d="$scratch/stop$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "switches=tracers=.true." "$setting"
  run_in "$d" 0
  [ "$status" != 0 ] || fail "$setting: status 0"
  [ "$(grep -cxF -- "$message" "$d/log")" = 1 ] || fail "$setting: message not printed once"
done

finish tracers
