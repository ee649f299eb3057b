// Initial composition and melt fields: the first composition field from
// the keyword imode_comp (layers, spheres, continents, noise), and the first
// melt-fraction field of runs that melt on the grid from imode_melt. Either
// is read from the "_c" or "_f" file of an earlier frame (input_file,
// input_frame) when its keyword begins with "read".
#pragma once

#include <string>

#include "base/farray.hpp"
#include "base/fatal.hpp"

namespace orv {

// Start-up check of imode_comp, the same on every process: the fault of a
// keyword that cannot run (unknown, which every process reports; "layered"
// with zcomp 0, which has no defined profile; a mode whose constants are
// missing), or no fault.
Fault initial_composition_problem();

// Fills comp (the first composition field, scalar layout, ghosts included)
// by imode_comp, values clipped to 0..1, with noise that belongs to each
// cell; "continentsNB" lowers temp by bratio1 times the composition so the
// continents are neutrally buoyant. Then halos and walls (outc_val) and the
// mass-weighted mean basalt_mean with the density dens. A frame's erupted
// total comes back in erupta (left alone otherwise). Collective.
void init_comp(const FView<double, 4>& comp, const FView<double, 4>& temp, const FView<double, 4>& dens, int nx,
               int ny, int nz, int nb, double bratio1, double& erupta);

// Start-up check of imode_melt for runs that melt on the grid: the error
// text of an unknown keyword, or "".
std::string initial_melt_problem();

// Fills fmelt (the first melt-fraction field) in runs without tracers: in
// cells whose temperature lies within amp_t of the solidus, melt by `mode`
// with amplitude `amp` (a draw that belongs to the cell), taken from comp
// for "random" and "3Dblob"; "solidus" clips hotter cells to the solidus.
// Then halos and walls. The erupted total erupta starts at 0, or at what
// the frame holds. With tracers it does nothing. Collective.
void init_melt(const FView<double, 4>& fmelt, const FView<double, 4>& comp, const FView<double, 4>& temp, int nx,
               int ny, int nz, int nb, const std::string& mode, double amp, double& erupta);

}  // namespace orv
