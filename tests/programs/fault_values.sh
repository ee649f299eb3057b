#!/usr/bin/env bash
# Values that would silently give a wrong run are refused by the check of
# their group, before any output file, with a message naming the key and its
# value; NaN in any real key is refused by name; one and four processes.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# settings (GROUP=TEXT, separated by ';') | message line
cases=(
  "geometry=aspect_ratio=-1.0,1.0|ERROR: aspect_ratio(1) = -1 must be positive and finite"
  "timein=dt_write=NaN|ERROR: dt_write = NaN is not a number"
  "geometry=aspect_ratio=0.0|ERROR: aspect_ratio(1) = 0 must be positive and finite"
  "geometry=aspect_ratio=NaN|ERROR: aspect_ratio(1) = NaN must be positive and finite"
  "geometry=nytot=4, aspect_ratio=1.0,Inf|ERROR: aspect_ratio(2) = inf must be positive and finite"
  "geometry=shape='cylindrical', aspect_ratio=-2.0|ERROR: aspect_ratio(1) = -2 must be positive"
  "geometry=d_dimensional=0.0|ERROR: d_dimensional = 0 must be positive and finite (the domain depth in metres)"
  "geometry=d_dimensional=-Inf|ERROR: d_dimensional = -inf must be positive and finite (the domain depth in metres)"
  "geometry=zspacing_mode='function_tanh', dresl_surf=1e300|ERROR: the refinement factors of zspacing_mode function_tanh (dresl_topbot = 1, dresl_surf = 1e+300, dresl_cmb = 1) give a vertical grid spacing wider than the domain"
  "timein=finish_at_time=NaN|ERROR: finish_at_time = NaN is not a number"
  "timein=pbstimerequested=NaN|ERROR: pbstimerequested = NaN is not a number"
  "timein=stoptime='2561'|ERROR: stoptime = '2561' is neither a time of day HHMM (four digits, 0000 to 2359) nor 'hhmm' (no clock stop)"
  "timein=stoptime='12ab'|ERROR: stoptime = '12ab' is neither a time of day HHMM (four digits, 0000 to 2359) nor 'hhmm' (no clock stop)"
  "geometry=r_cmb=1e-400|value 1e-400 for key r_cmb is outside the range of a 64-bit real (parameter file par)"
  "geometry=shape='spherical', nytot=4, r_cmb=-1.0|ERROR: r_cmb = -1 must be positive and finite"
  "geometry=shape='spherical', nxtot=1, nytot=4, r_cmb=0.0|ERROR: r_cmb = 0 must be positive and finite"
  "timein=alpha_adv=NaN|ERROR: alpha_adv = NaN is not a number"
  "refstate=gr_s(2,3)=NaN|ERROR: gr_s(2,3) = NaN is not a number"
  "timein=alpha_diff=0.0|ERROR: alpha_diff = 0 must be positive and finite"
  "timein=dt_write=-1.0|ERROR: dt_write = -1 must be positive"
  "phase=basalt_frac_ref=-0.5|ERROR: basalt_frac_ref = -0.5 must lie between 0 and 1"
  "refstate=dens_dimensional=-1.0|ERROR: dens_dimensional = -1 must be positive and finite"
  "refstate=tcond_dimensional=-1.0|ERROR: tcond_dimensional = -1 must be zero or positive and finite"
)
for np in "${layouts[@]}"; do refused_settings "$np" case "${cases[@]}"; done

# A dimensional curved run with r_cmb left at its non-dimensional default
# (1.19 m) goes on, with one warning naming the key and its unit (its four
# cells in y are too few to coarsen: the flow comes from the single-grid
# solve).
d="$scratch/rcmb"; mkdir -p "$d"
write_small_par "$d/par" "timein=nsteps=0" "geometry=shape='spherical', nytot=4" "switches=multig_solve=.false."
run_in "$d" 0
[ "$status" = 0 ] || fail "r_cmb warning: status $status"
n=$(grep -c "WARNING: r_cmb = .* m is below 1 % of the domain depth .* m: in a dimensional run r_cmb is in metres" "$d/log")
[ "$n" = 1 ] || { fail "r_cmb warning written $n times"; cat "$d/log"; }

finish fault_values
