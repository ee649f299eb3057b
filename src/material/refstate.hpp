// The one-dimensional reference state, built once at start-up identically on
// every process: the profiles of every layer of every phase system matched
// at the phase transitions, the mean mantle density and mass, the bottom
// boundary temperature and the reference heat flux, and the combined
// adiabat of the reference composition with its density and hydrostatic
// pressure. Process 0 prints a summary and writes the reference-state table.
#pragma once

#include <string>

namespace orv {

// Builds the reference state (after the grid and setup_phase, before the
// rheology) and writes the table to `filename` (output stem + "_refstat.dat").
// May switch compressible, dens_strat, dens_actual, effective_cp_alpha and
// birch_murnaghan, sets density_mode, idsurf, nlyr, fcond, global_mass,
// tratio_up, tratio_lo, and bott_val (with a fixed-temperature bottom).
void setup_refstate(const std::string& filename);

// Releases the reference profiles at the end of the run; a profile that was
// never built is a fatal error.
void clear_refstate();

}  // namespace orv
