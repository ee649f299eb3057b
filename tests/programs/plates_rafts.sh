#!/usr/bin/env bash
# Surface plates in the real programs: continental rafts move with the flow,
# with the same raft history on one and several processes; a Yin-Yang run
# with plate-reconstruction velocities reads its files, imposes them and
# ends with a failing status when the reconstruction age runs out.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/common.bash"

layouts=(0)
if mpi_available; then layouts+=(1 2 4); else echo "no MPI program: one-process runs only"; fi

# Two rafts in a periodic box, three steps. The flow itself differs between
# process layouts in the last digits (sums in another order), so the raft
# histories are compared to 1e-9 of each value; given the same flow the
# rafts are the same on every layout (tests/conditions, MPI test).
for np in "${layouts[@]}"; do
  d="$scratch/rafts$np"; mkdir -p "$d"
  write_small_par "$d/par" "timein=nsteps=3" "switches=dimensional_units=.false., cont_rafts=.true." \
    "t_init=imode_t='bmB4'" "boundaries=x_bc='ww'" \
    "continents=ncont=2, cont_radius=0.1,0.1, cont_startpos=0.3,0.0,0.7,0.0"
  run_in "$d" "$np"
  [ "$status" = 0 ] || { fail "rafts, np=$np: status $status"; tail -20 "$d/log"; continue; }
  in_order "$d/log" "WARNING: setting rafts_move=.true. because ncont>1" " Initializing continents" \
    "   continent and initial pos:" "  Continent & velocity: " || fail "rafts, np=$np: console lines"
  c="$d/run_cont.dat"
  [ "$(wc -l < "$c")" = 4 ] || fail "rafts, np=$np: not one history row per step"
  awk 'NF != 9 { exit 1 }' "$c" || fail "rafts, np=$np: history rows are not time and 4 values per raft"
  # The rafts move: each row's position is the last one plus dt times the velocity of that row's start.
  awk 'NR == 1 { if ($4 != 0.3 || $8 != 0.7) exit 1 }
       END { if ($4 == 0.3 || $8 == 0.7) exit 1 }' "$c" || fail "rafts, np=$np: rafts did not move from their start"
  awk 'NR > 1 { for (i = 0; i < 2; ++i) { x = px[i] + ($1 - t) * pv[i]; while (x >= 1) x -= 1; while (x < 0) x += 1;
                  if ((x - $(4 + 4 * i))^2 > 1e-20) exit 1 } }
       { t = $1; for (i = 0; i < 2; ++i) { px[i] = $(4 + 4 * i); pv[i] = $(2 + 4 * i) } }' "$c" ||
    fail "rafts, np=$np: positions do not follow the velocities"
done
for np in "${layouts[@]:1}"; do
  paste "$scratch/rafts0/run_cont.dat" "$scratch/rafts$np/run_cont.dat" |
    awk '{ for (i = 1; i <= 9; ++i) { a = $i; b = $(i + 9); d = a - b; if (d < 0) d = -d;
           s = (a < 0 ? -a : a) + 1e-300; if (d > 1e-9 * s + 1e-12) exit 1 } }' ||
    fail "raft history differs between serial and $np processes"
done

# Plate reconstruction on the smallest Yin-Yang grid: the northern
# hemisphere rotates east about the north pole, the rest (outside every
# polygon: the last plate) west; the age starts at 1 and the run ends below
# 0.9999999. The conductive start has almost no buoyancy: the plates drive
# the flow, and the solve must see their velocities from its first residual.
for np in 0 "${layouts[@]:2:1}"; do
  d="$scratch/vosk$np"; mkdir -p "$d/PlateReconstructionData"
  printf '1000 1\n0 -60\n99 99\n0 0\n90 0\n180 0\n-90 0\n1000 2\n0 10\n99 99\n10 -50\n20 -50\n20 -40\n10 -40\n' > "$d/PlateReconstructionData/topology_platepolygons_001Ma.xy"
  printf '1, 90, 0, 1.0\n2, 90, 0, -1.0\n' > "$d/PlateReconstructionData/equivalent_stage_rotation_tab_001Ma.csv"
  write_par "$d/par" "geometry=shape='yinyang', nxtot=8, nytot=24, nztot=4" "multi=nzmin=2" \
    "switches=dimensional_units=.false." "t_init=imode_t='conductive'" "timein=nsteps=5" "ioin=output_file_stem='run'" \
    "boundaries=topv_mode='plates:Vosk', platerecon_time_origin=1.0, platerecon_time_end=0.9999999"
  run_in "$d" "$np"
  refused "$d" "reconstruction end, np=$np" "ERROR: End of the run"
  in_order "$d/log" "Using plate velocity reconstructions as vbcs: Vosk's interface" "Tectonic Reconstruction:" \
    "Next 1Ma interval - calculating new surface velocity field" "Time used for Vosk's routines: " \
    "ERROR: End of the run" || fail "reconstruction, np=$np: console lines"
done

finish plates_rafts
