// Initial temperature: an analytic pattern chosen by imode_t (with noise),
// rescaled to the wall temperatures in non-dimensional runs, or a field
// read from a plate-identity grid; then converted from the advected
// variable to temperature and given its ghost values.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "conditions/wall_values.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Start-up check of imode_t, the same on every process: returns the fault
// of a keyword that cannot run (unknown pattern, which every process
// reports; a harmonic whose degree and order are not numbers or whose
// order exceeds its degree, a pattern that needs colatitude and longitude
// outside a spherical domain, a plate pattern without a spreading
// velocity), or no fault when it can.
Fault initial_temperature_problem();

// Pattern values plus noise in every interior cell of `temp` (scalar
// layout of the grid record g, normally the finest): the pattern of imode_t with kappa_top the
// diffusivity at the top wall, plus a draw in -amp_t/2 .. amp_t/2 that
// belongs to the cell (the same on any process layout); a sum that is not
// positive, or NaN, becomes 0. Ghosts are left alone.
void fill_temperature_pattern(const FView<double, 4>& temp, const geominfo& g, int nx, int ny, int nz, int nb,
                              double kappa_top);

// The initial temperature of the finest grid: the pattern of imode_t,
// rescaled (non-dimensional runs), or a field read from the tomography
// model (read_Darsel, taken as temperature), a plate-identity grid or a frame ("_t" of input_file, input_frame; changed after
// reading by read+ran, read+const, read+bm1b, read_havg or read+perturbe); converted from
// the advected variable with the composition c and melt f (a frame only in
// non-dimensional runs), then halos and walls. A frame returns its step,
// time and bottom temperature in istep, time and bott_in, and the erupted
// total it holds in erupta; every other mode sets bott_in to the bott_val
// setting and leaves istep, time and erupta alone. In a clb experiment a
// frame sets the wall temperatures of `walls` (the run's wall values) to
// those of its time. Collective.
void init_temp(const FView<double, 4>& temp, const FView<double, 5>& c, const FView<double, 5>& f, int nx, int ny,
               int nz, int nb, int& istep, double& time, double& bott_in, double& erupta, WallValues& walls);

// Whether the cell centre at (x, y) (aspect_ratio times the global cell
// position over the global count) and height z of global block ib_global
// lies in the region read+perturbe heats by perturbe_scale: perturbe_height(1)
// < z <= perturbe_height(2), and within perturbe_rad of perturbe_xy along x
// in x-z slices, along y in y-z slices, along both in other boxes, or, on the
// Yin-Yang shell, within the angle perturbe_rad (the centre in the first
// block's frame). Both bounds of each range are half-open: lower excluded,
// upper included.
bool in_perturbation_region(double x, double y, double z, int ib_global);

// Non-dimensional runs: maps the pattern range onto the wall temperatures
// (offset by topt_val, or scaled between topt_val and the bottom
// temperature when the bottom is isothermal), over every point including
// ghosts; process 0 reports the factor. Dimensional runs: nothing.
void scale_temperature_range(const FView<double, 4>& temp);

}  // namespace orv
