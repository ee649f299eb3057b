// The global grid of the run: horizontal extent and cell sizes, radii,
// vertical levels, colatitude metric, column areas (with the Yin-Yang
// overlap weights), layer volume factors, totals, the finest grid record and
// this process's slice of the levels; and the printed grid summary.
#pragma once

namespace orv {

// Builds everything above in grid (once per run, after the geometry check
// and the finest decomposition). Collective: the finest record's
// communicators are split here.
void setup_geom();

// The start-up grid generation of the main program: the banner, the finest
// process layout (setup_virtual_grid) and the global grid (setup_geom).
// The geometry check (check_geom) runs earlier, with the other checks.
void grid_generation();

// Weights of the radial-velocity terms and of the divergence terms of the
// momentum equations, as the geometry check set them.
void anti_squeeze_vr_coeffs(double& vrc_theta, double& vrc_phi, double& vrc_r);
void anti_squeeze_divv_coeffs(double& xtheta, double& yphi, double& zr);

}  // namespace orv
