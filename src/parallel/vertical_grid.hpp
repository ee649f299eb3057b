// Vertical levels of the global grid: the spacing modes, the grid-density
// function of the refined modes and the two small level helpers.
//
// Heights run from 0 at the bottom wall to domain_depth at the top. A level
// array z(0:1, -1:n) holds at (0,k) the wall below cell k and at (1,k) its
// centre; flattened, index 2k is the wall and 2k+1 the centre.
#pragma once

#include <vector>

#include "base/farray.hpp"

namespace orv {

// Largest ratio of two spacings of the grid that meet in the operator (the
// width and height of a cell, the spacings a refined mode asks for): beyond
// it the square of the ratio exceeds 2^53, and the operator's terms of the
// longer spacing vanish beside those of the shorter one in double
// precision, leaving the discrete operator singular.
constexpr double max_cell_ratio = 67108864.0;  // 2^26

// True when the kernel named after "function_" in zspacing_mode is known
// (tanh or exp).
bool known_spacing_kernel();

// A refined zone of the "function_" modes: its refinement factor and width,
// with the keys that set them.
struct RefinedZone {
  const char* dresl_key;
  double dresl;
  const char* wresl_key;
  double wresl;
};

// The refined zones of the grid density at the phase transitions of the
// first phase system (post-perovskite, 660, 400, as many as it has) and at
// the base of the air layer, in that order.
std::vector<RefinedZone> refined_zones();

// exp(x) for x < 0, else 2 - exp(-x): a smooth step whose derivative is exp(-|x|).
double expint(double x);

// Cumulative grid density at normalised height z (0 bottom, 1 top) of the
// "function_" spacing modes; the kernel follows "function_" in zspacing_mode.
double g_of_z(double z);

// g_of_z normalised to run from 0 at z = 0 to 1 at z = 1.
double gnorm_of_z(double z);

// Inverse of gnorm_of_z by bisection to within 1e-6 in g.
double z_of_gnorm(double g);

// Half spacings of the level array z(0:1, -1:n) into dz(0:1, -1:n).
void calc_dz(int n, const FView<double, 2>& z, const FView<double, 2>& dz);

// Ghost entries of the level array z(0:1, -1:n): mirrored about the bottom
// wall and about the top wall, which is put at domain_depth exactly.
void zg_ghostpoints(const FView<double, 2>& z, int n);

}  // namespace orv
