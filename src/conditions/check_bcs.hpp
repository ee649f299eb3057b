// Boundary conditions of the run: the start-up check that turns the keywords
// of group boundaries into the flags of record bcs, the display names of the
// side letters, and the set-up of the surface temperature maps.
#pragma once

#include <string>

#include "conditions/wall_values.hpp"

namespace orv {

// Start-up check: derives the velocity and periodicity flags of bcs from
// topv_mode, botv_mode, x_bc and y_bc, reconciles the free surface with the
// air layer and total pressure, and prints the boundary summary on process 0.
// A keyword or side-letter combination it cannot accept ends the run. Every
// process calls it, after the geometry check (which may have replaced the
// letters of a collapsed direction by 'r').
void check_bcs();

// Display name of a side letter, blank-padded to 20 characters ("periodic",
// "reflecting", ...); an unlisted letter gets a blank name.
std::string bc_name(char s);

// Starts the wall temperatures of the run's wall values w from the settings
// topt_val and bott_val; after setup_refstate, which settles bott_val.
void start_wall_temperatures(WallValues& w);

// Allocates the surface maps tsurf, tsurfm, km_dta_dr_cmb and km_dta_dr_surf
// of the run's wall values w over this process's columns with the ghost
// ring, (-1:nx, -1:ny, 1:nb), and fills them: the tidally-locked map, else
// the constant top temperature (the radiative equilibrium temperature with
// the magma-ocean conductivity); the flux maps start at zero and tsurfm
// equals tsurf. The rafts take their count and radii from the continents
// settings (positions and velocities 0, none locked). nx, ny, nb are the
// local sizes of the finest grid. Every process calls it once.
void setup_bcs(WallValues& w, int nx, int ny, int nb);

}  // namespace orv
