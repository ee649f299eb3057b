#!/usr/bin/env bash
# Groups that the program does not read are never passed over silently: an
# unknown group and a second copy of a group give one WARNING from process 0
# naming the group, the file and the line, and the run goes on (parameter
# files are shared between versions).
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# case | how the files are made | the warning line (LINE: the line of the
# last group header in the parameter file)
cases=(
  "unknown|plain|WARNING: unknown namelist group foobar in parameter file par, line LINE is ignored"
  "second copy|twice|WARNING: second copy of namelist group geometry in parameter file par, line LINE is ignored (the first one counts)"
  "misspelt over defaults|defaults|WARNING: unknown namelist group timeinn in parameter file par, line LINE is ignored"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r label how text <<< "$c"
    # Every process reads the file alike: the first cases suffice on four.
    [ "$np" != 0 ] && [ "$i" -ge 1 ] && break
    d="$scratch/case$np.$i"; mkdir -p "$d"; i=$((i + 1))
    case "$how" in
      plain) write_small_par "$d/par" "timein=nsteps=0"; printf '&foobar x=1 /\n' >> "$d/par" ;;
      twice) write_small_par "$d/par" "timein=nsteps=0"; printf '&geometry nxtot=7 /\n' >> "$d/par" ;;
      defaults)
        write_small_par "$d/base" "timein=nsteps=0"
        printf "&default_parameters_parfile par_name_defaultparameters='base' /\n&timeinn nsteps=5 /\n" > "$d/par" ;;
    esac
    run_in "$d" "$np"
    line=$(grep -n '^&' "$d/par" | tail -1 | cut -d: -f1)
    text=${text//LINE/$line}
    [ "$status" = 0 ] || { fail "$label, np=$np: status $status"; cat "$d/log"; continue; }
    n=$(grep -cxF " $text" "$d/log")
    [ "$n" = 1 ] || { fail "$label, np=$np: warning written $n times"; cat "$d/log"; }
  done
done

finish fault_groups
