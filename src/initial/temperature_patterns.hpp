// Analytic initial-temperature patterns: the keyword table of imode_t, the
// per-cell quantities the patterns use, and the value of each pattern at
// one cell (boundary layers, convection cells, plumes, harmonic
// perturbations, benchmark fields, plates, ridges and slabs).
#pragma once

#include <string>

namespace orv {

enum class tpat {
  none,
  constant, bndry_layers, anom_wave, degree31, degree1, degree2, degree3, degree4, degreeA, nonnewt, startsub,
  conductive, cells, sc_cells, upsquare, dnsquare, plume, erf, rigid_lid, bench2d, xsines, cosysinz_sl,
  cosxsinz, tx92bm, bmb4, qzr, internal_bl, block, plug, emp_bm, bm3d1a, spreading, plategen, linstab, solidus,
  slab, chem_bm2, hv97, dipping_slab, asia, ts2, lm, lmhighord, cubic, tetra, cosinetest, gaussian, prim_sphere
};

// The pattern named by an initial-temperature keyword: the first entry of
// the table whose leading characters the keyword repeats (what follows is
// ignored, except for "plug" and "rigid_lid", which must be followed by
// blanks). tpat::none when nothing matches.
tpat temperature_pattern_id(const std::string& mode);

// The pattern needs the colatitude and longitude of the cell, which exist
// only in spherical domains.
bool pattern_uses_angles(tpat p);

// Degree and order of "lm=" (one digit each, characters 4 and 5) or
// "lmhighord=" (two characters each, 11-12 and 13-14). Returns false when
// they are not numbers or the order exceeds the degree.
bool harmonic_of_mode(const std::string& mode, tpat p, int& l, int& m);

// Values fixed once per initialisation.
struct temp_constants {
  std::string mode;     // imode_t padded with blanks to its 14 characters
  tpat pattern = tpat::none;
  double tu = 0, tl = 0;  // temperature jumps of the upper and lower boundary layers
  double xbl = 0, ybl = 0;  // relative boundary-layer widths in x and y
  double kappa_top = 1;   // diffusivity at the top wall
  bool flux_bottom = false;  // bott_mode begins with "flux"
  int l = 0, m = 0;       // harmonic of "lm=" and "lmhighord="
};

// Per-cell quantities.
struct temp_cell {
  double z = 0;   // height of the cell centre above the bottom
  double d = 0;   // depth below the top (below the air layer when there is one)
  double xg = 0, yg = 0;  // horizontal fractions (halved where the direction is not periodic)
  double x = 0, y = 0;    // horizontal positions
  double theta = 0, phi = 0;  // colatitude and longitude (spherical domains)
};

// The jumps tu and tl, the widths xbl and ybl, the pattern, its harmonic and
// kappa_top (given) from the records.
temp_constants make_temp_constants(const std::string& imode_t, double kappa_top);

// The per-cell quantities of global cell (ixg, iyg) of global block ibg at
// height z.
temp_cell make_temp_cell(int ixg, int iyg, int ibg, double z);

// Value of the constants' pattern at one cell (before noise and clipping).
double temperature_pattern(const temp_constants& k, const temp_cell& c);

// Scalar product of the unit vectors at longitudes ph1, ph2 and
// colatitudes th1, th2.
double sph_dot(double ph1, double th1, double ph2, double th2);

}  // namespace orv
