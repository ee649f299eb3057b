// Start-up of the solid-solid phase changes: the check of group phase before
// the grid and the set-up of the phase systems after it
// (material/phase_functions.hpp evaluates the changes while the model runs).
#pragma once

namespace orv {

// Start-up check of group phase, right after check_refstate and before the
// grid: counts of systems and changes, and for every change that will be
// used a positive width and a known shape keyword. Rescales the transition
// depths by gravity and domain depth when scale_pcdepths is on, so that the
// grid is refined at the depths the run uses. A bad value ends the run.
void check_phase_changes();

// Set-up after the grid: reconciles the phase-change options with the
// property model, composition and melting, names the systems, checks the
// system indices, and for every change its buoyancy strength pbuoy and the
// local cell izph closest to it; prints the table on process 0.
void setup_phase();

}  // namespace orv
