// Continents on tracers (cont_tracers with the "continents" placement):
// where the continent centres lie, which continent and class (Archean
// craton, Proterozoic or Phanerozoic belt, continental crust) a point near
// the surface belongs to, and the size of the continental crust.
//
// A continent code is n * 1000 + t: n the continent number (from 1), t one
// of 8 (continental crust), 13 (Archean craton), 14 (Proterozoic belt), 15
// (Phanerozoic belt); a code up to 1000 carries no continent (1 marks a
// tapered margin within the basalt crust, 0 anything else).
#pragma once

namespace orv {

// Fills the first ncont centres cont_xy from the arrangement of the run
// (spacing along the one horizontal coordinate in 2-D, a square lattice in
// 3-D boxes, fixed arrangements on the Yin-Yang shell, or the user's start
// positions with distribution_mode "manual"). With `announce`, process 0
// warns about a manual arrangement on the Yin-Yang shell.
void get_cont_init_loc(bool announce = false);

// Continent code of the point (grid coordinates x, y, z) of global block ib.
int cont_init_tr(double x, double y, double z, int ib);

// Size of the continental crust for its mean fraction: the crust volume
// under the plate-polygon continents, the shell volume under cap-shaped
// continents, or the mass of the crust region of square and interval
// continents.
double cont_crust_masstotal();

// Angle in radians between the points (colatitude x + theta0, longitude
// y + phi0) 1 and 2 on the sphere of radius r_cmb + z.
double dot_prod_sph_surf(double x1, double y1, double z, double x2, double y2);

// Process 0's lines before tracers are placed on continents; ends the run
// without tracer continents, and for plate polygons off a spherical grid.
void announce_continents();

}  // namespace orv
