// The process layout of the finest grid, set up once at start-up.
#pragma once

namespace orv {

// Builds the process layout of the finest grid in grid.gl (counts per
// direction, cells per process, node table, own coordinates, offsets, side
// flags) and the finest per-process counts nppnf, nppn2f, nvppnf of grid
// (the sizes themselves live in grid.gl).
// Process 0 prints the decomposition report.
void setup_virtual_grid();

}  // namespace orv
