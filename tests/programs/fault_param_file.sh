#!/usr/bin/env bash
# Parameter files that are not plain text files must end the run at once
# with a message naming the file (and the line), on one and on four
# processes: a FIFO without a writer would block the open, an endless device
# or a line without an end would grow memory without bound.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(4); fi

# make_case DIR KIND : the parameter file of one case in DIR; prints the
# argument to give the program. The number of the line that holds the fault
# goes to DIR/faultline.
make_case() {
  local d="$1" kind="$2"
  case "$kind" in
    fifo) mkfifo "$d/par"; echo par ;;
    device) echo /dev/zero ;;
    defaults_fifo)
      printf "&default_parameters_parfile par_name_defaultparameters='base' /\n" > "$d/par"
      mkfifo "$d/base"; echo par ;;
    long_line)
      write_small_par "$d/par"; echo $(( $(wc -l < "$d/par") + 1 )) > "$d/faultline"
      { printf '! '; head -c 1100000 /dev/zero | tr '\0' 'x'; echo; } >> "$d/par"; echo par ;;
    endless_line)
      write_small_par "$d/par"; echo $(( $(wc -l < "$d/par") + 1 )) > "$d/faultline"
      head -c 3000000 /dev/zero | tr '\0' 'x' >> "$d/par"; echo par ;;
    nul)
      write_small_par "$d/par"; echo $(( $(wc -l < "$d/par") + 2 )) > "$d/faultline"
      printf '&other\n a\0b\n/\n' >> "$d/par"; echo par ;;
  esac
}

# kind | text the message line must hold (LINE: the line of the fault)
cases=(
  "fifo|ERROR: parameter file 'par' is not a regular file"
  "device|ERROR: parameter file '/dev/zero' is not a regular file"
  "defaults_fifo|ERROR: parameter file 'base' is not a regular file"
  "long_line|ERROR reading line LINE: line longer than 1048576 characters (parameter file par)"
  "endless_line|ERROR reading line LINE: line longer than 1048576 characters (parameter file par)"
  "nul|ERROR reading line LINE: a NUL byte (not a text file) (parameter file par)"
)
for np in "${layouts[@]}"; do
  i=0
  for c in "${cases[@]}"; do
    IFS='|' read -r kind text <<< "$c"
    # Every process reads the file alike: the first cases suffice on four.
    [ "$np" != 0 ] && [ "$i" -ge 2 ] && break
    d="$scratch/case$np.$i"; mkdir -p "$d"; i=$((i + 1))
    arg=$(make_case "$d" "$kind")
    line=$(cat "$d/faultline" 2>/dev/null)
    run_in "$d" "$np" "$arg" < /dev/null
    refused "$d" "$kind, np=$np" "${text//LINE/$line}"
    [ -e "$d/run_parameters.dat" ] && fail "$kind, np=$np: an echo was written"
  done
done

finish fault_param_file
