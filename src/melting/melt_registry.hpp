// The melting options and the melt-field registry: which melt fields a run
// carries and at which field number each lives, the derived melt constants
// and the eruption and intrusion shares, fixed once at start-up.
#pragma once

namespace orv {

// Reconciles the melt options with the tracer and composition switches,
// numbers the melt fields of meltstuff, derives the melt constants, clamps
// the eruption and intrusion fractions.
// Process 0 prints the settings; a combination that cannot run ends the run
// on every process.
void check_melting();

}  // namespace orv
