#!/usr/bin/env bash
# A run set up wrong says so at start-up: set-ups that would otherwise run a
# wrong model without a word print a WARNING line naming the keys and what
# to set, or end with an error line and a hint; correct set-ups (the default
# example, a dimensional box with values in SI units) print none of these
# lines. Also the first snags of a new user: the post-processor refuses an
# argument, and scripts/run-example.sh refuses a missing parameter file
# before it installs or builds anything.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

# A dimensional box whose every key of a physical unit is given in SI units
# (the keys of continents, melt and tracers where a case switches them on).
earth_box=("refstate=tref_surf=1600.0" "boundaries=topt_val=300.0, bott_val=3000.0"
  "t_init=t0_init=1600.0, blthick=100000.0" "viscosity=ietalaw=0, eta0=1e21, eta_max=1e25, eta_min=1e18")

# settings (GROUP=TEXT, separated by ';') | lines that must stand in the log
# ('-' for none of the lines of this table). Every run stops after step 0.
cases=(
  "switches=cont_tracers=.true.;continents=ncont=1, cont_radius=0.5;tracersin=ntracers_per_cell=2|WARNING: cont_tracers is on but imode_tra = 'even+ran' places no continent: set imode_tra = 'continents' (group tracersin) to make the ncont continents of group continents"
  "switches=cont_tracers=.true.;continents=ncont=1, cont_radius=0.5;tracersin=ntracers_per_cell=2, imode_tra='continents';$(IFS=';'; echo "${earth_box[*]}")|WARNING: cont_radius(1) = 0.5 m is below 0.01 % of the domain depth 2890000 m: in a dimensional run cont_radius(1) is in metres; give it in metres (group continents)|WARNING: d_archean = 0.1 m is below 0.01 % of the domain depth 2890000 m: in a dimensional run d_archean is in metres; give it in metres (group tracersin)"
  "switches=cont_tracers=.true.;continents=ncont=1, cont_radius=500000.0;tracersin=ntracers_per_cell=2, imode_tra='continents', d_archean=200000.0;$(IFS=';'; echo "${earth_box[*]}")|-"
  "boundaries=x_bc='rr'|WARNING: blthick = 0.1 m is below 0.01 % of the domain depth 2890000 m: in a dimensional run blthick is in metres; give it in metres (group t_init) or set dimensional_units = .false. (group switches)|WARNING: tref_surf = 0.64 K is below 10 K: in a dimensional run tref_surf is in kelvin; give it in kelvin (group refstate)|WARNING: t0_init = 0.5 K is below 10 K|WARNING: eta0 = 1 Pa.s is below 1e+10 Pa.s: in a dimensional run eta0 is in Pa.s; give it in Pa.s (group viscosity)|WARNING: eta_max = 1e+05 Pa.s is below 1e+10 Pa.s"
  "$(IFS=';'; echo "${earth_box[*]}")|-"
  "switches=dimensional_units=.false.;t_init=blthick=100000.0|WARNING: blthick = 1e+05 is above 100 domain depths: in a non-dimensional run blthick is in units of the domain depth; give it in those units (group t_init) or set dimensional_units = .true. (group switches)|WARNING: topt_val = 300 is above 10 temperature scales: in a non-dimensional run topt_val is in units of the temperature scale deltat_dimensional (2500 K)"
  "switches=tracers=.true., melting=.true.;melt=eruption=.true.;tracersin=ntracers_per_cell=2, basalt_harzburgite=.true., primordial_layer=.true.;$(IFS=';'; echo "${earth_box[*]}")|WARNING: d_erupt_earth = 1 m is below 0.01 % of the domain depth 2890000 m: in a dimensional run d_erupt_earth is in metres; give it in metres (group melt)|WARNING: d_primordial = 0.1 m is below 0.01 % of the domain depth"
  "switches=tracers=.true., melting=.true.;melt=eruption=.true., d_erupt_earth=300000.0;tracersin=ntracers_per_cell=2, basalt_harzburgite=.true., primordial_layer=.true., d_primordial=200000.0;${earth_box[0]};${earth_box[1]};t_init=t0_init=1600.0, blthick=20000.0;${earth_box[3]}|-"
  "boundaries=bott_mode='flux', bott_val=1.0|WARNING: bott_mode = 'flux' is a zero-flux (insulating) bottom: bott_val = 1 is not a heat flux and is set to 0, and no key sets a basal heat flux; heat the mantle from within (rh, group refstate) or give the bottom a temperature with bott_mode = 'iso' and bott_val (group boundaries)"
  "postprocessing=-|ERROR namelist postprocessing not found|A group must stand in the file even when every key keeps its default: an empty group (&postprocessing /) takes every default"
  "geometry=shape='spherical', aspect_ratio=6.28, 1.0|WARNING: aspect_ratio(1) = 6.28 is cut to 3.141592653589793 (the colatitude spans at most pi: with nytot = 1 this slice reaches from pole to pole; a full annulus is nxtot = 1 with aspect_ratio(2) = 6.283185307179586)"
  "geometry=shape='sphere'|ERROR: Unrecognized shape|shape = 'sphere' is none of 'cartesian', 'cylindrical', 'axisymmetric', 'spherical', 'yinyang'"
)

# Every line of the table: a correct set-up prints none of them.
all_lines=()
for c in "${cases[@]}"; do
  IFS='|' read -r -a parts <<< "$c"
  for l in "${parts[@]:1}"; do [ "$l" = - ] || all_lines+=("$l"); done
done
prints_none() {
  local log="$1" label="$2" l
  for l in "${all_lines[@]}"; do
    grep -qF -- "$l" "$log" && fail "$label: prints '$l'"
  done
  # Nor any other line of the unit check or of a cut key.
  grep -E "in a (non-)?dimensional run|is cut to|places no continent|zero-flux" "$log" &&
    fail "$label: prints a set-up warning"
  return 0
}

i=0
for c in "${cases[@]}"; do
  IFS='|' read -r -a parts <<< "$c"
  IFS=';' read -r -a settings <<< "${parts[0]}"
  d="$scratch/case$i"; mkdir -p "$d"; i=$((i + 1))
  write_small_par "$d/par" "timein=nsteps=0" "${settings[@]}"
  run_in "$d" 0 < /dev/null
  [ "$status" = 124 ] && { fail "${parts[0]}: no end within the time limit"; continue; }
  if [ "${parts[1]}" = - ]; then
    [ "$status" = 0 ] || { fail "${parts[0]}: status $status"; cat "$d/log"; }
    prints_none "$d/log" "${parts[0]}"
    continue
  fi
  for l in "${parts[@]:1}"; do
    n=$(grep -cF -- "$l" "$d/log")
    [ "$n" = 1 ] || { fail "${parts[0]}: '$l' printed $n times, not once"; cat "$d/log"; }
  done
done

# The continent of the dimensional set-up in metres is made: its tracers
# carry Archean crust.
grep -qE "archean : min = +0.000, mean = +[0-9.]+, max = +1.000" "$scratch/case2/log" ||
  fail "dimensional continents in metres: no Archean crust"

# The default example, cut to its first step.
d="$scratch/example"; mkdir -p "$d"
sed 's/^\( *nsteps *=\).*/\1 0/' "$ORVANE_SOURCE/examples/convection_2d.par" > "$d/par"
run_in "$d" 0 < /dev/null
[ "$status" = 0 ] || { fail "example: status $status"; cat "$d/log"; }
prints_none "$d/log" "example"

# The post-processor reads "par" of its folder and refuses a file named to it.
d="$scratch/postpro_argument"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=0"
run_program_in "$ORVANE_POSTPRO_SERIAL" "" "$d" 0 some_file < /dev/null
refused "$d" "post-processor with an argument" \
  "ERROR: the post-processor takes no argument (it was given some_file): it reads the parameter file par in the current folder; run it in the folder of the run" 1
[ -e "$d/run_refstat.dat" ] && fail "post-processor with an argument: it went on"

# run-example.sh with a parameter file that is not there stops before its
# installation and build steps (stand-ins here that leave a mark) and makes
# no run folder.
d="$scratch/run_example"; mkdir -p "$d/scripts"
cp "$ORVANE_SOURCE/scripts/run-example.sh" "$d/scripts/"
for s in setup.sh build.sh; do printf 'touch "%s/%s.ran"\n' "$d" "$s" > "$d/scripts/$s"; done
(cd "$d" && bash scripts/run-example.sh examples/nothere.par) > "$d/log" 2>&1
status=$?
refused "$d" "run-example.sh with a missing file" "ERROR: parameter file examples/nothere.par is not a readable file" 1
[ -e "$d/setup.sh.ran" ] || [ -e "$d/build.sh.ran" ] || [ -e "$d/build" ] &&
  fail "run-example.sh with a missing file: it installed, built or made a run folder"

finish setup_warnings
