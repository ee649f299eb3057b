// The global vertical levels, built once at start-up from the spacing mode
// (parallel/vertical_grid.hpp holds the spacing functions and the level
// helpers).
#pragma once

namespace orv {

// Builds the global levels zg2, dzg2, zg, dzg of grid by the spacing mode
// zspacing_mode and sets variable_zspacing. Ends the run on an unknown mode
// or on a refinement factor or width that the mode uses and that is not
// positive.
void setup_vertical_levels();

}  // namespace orv
