// Imposed radial viscosity profile (key impose_radial_visc): read once at
// start-up from the text file planet_visc_name into eta_struc of record
// viscostuff, one value per vertical level of the whole column.
//
// File format: one point per line, top down, depths increasing; the first
// number of a line is the viscosity and the second the depth, anything after
// them ignored. Non-dimensional runs: base-10 logarithm of the viscosity in
// Pa s and depth in km, scaled by eta_scale and the domain depth;
// dimensional runs: both used as they stand. At most 10000 lines are used.
#pragma once

namespace orv {

// Every process reads the file. A file that cannot be opened, a line whose
// first two numbers cannot be read, or fewer than two lines end the run
// naming the file.
void init_radial_structure();

}  // namespace orv
