// Start-up of the rheology: checks and completes the options of group
// viscosity, fills the per-composition-field law and yield tables, fixes the
// reference pressure and the prefactors of every creep mechanism, layer and
// phase system so that the law gives the reference viscosity at the
// reference state, fixes the layout of the viscosity slots and, on process
// 0, prints the feature list, the prefactor table, the viscosity variations
// and a viscosity profile along the reference adiabat.
#pragma once

namespace orv {

// Runs on every process after the reference state is built; no
// communication. Contradicting switches end the run.
void setup_viscosity();

// The prefactor step (a_eta) with its printed table, and the summary prints;
// parts of setup_viscosity, exposed for the tests.
void setup_rheology_prefactors();
void print_rheology_summary();

}  // namespace orv
