// Temperature-continent correlation of a two-dimensional run in the y-z
// plane: the Fourier cosine and sine coefficients along y of temperature in
// a band of depths and of a continent mask in a shallower band, averaged
// over each band's height, and their correlation product per harmonic.
#pragma once

#include <array>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// c_corr (scalar layout) := 1 where the Archean fraction (with cont_crust
// also the continental-crust fraction) of comp is at least 0.5, else 0;
// only the column ix = 0 of block 1 is written. comp: multi-component
// field of the composition registry.
void composition_simplify_corr(FView<const double, 5> comp, FView<double, 4> c_corr, int nx, int ny, int nz, int nb);

// Coefficients of harmonics k = 1..n (index 0 stays 0) of temperature `temp`
// over the band z_temp and of the mask c_corr over the band z_comp; each
// band is (deeper, shallower) limit as fractions of the domain depth below
// the surface, and holds the levels whose bottom wall lies within it (a
// level in both counts for temperature). The phase is the position of the
// cell centre as a fraction of the domain width in y, so dimensional and
// non-dimensional runs give the same coefficients. Levels are summed by
// their global index over every process, and every process receives the
// same results. A band that holds no level has no coefficients: they and
// the products corr_tc are set to NaN, which stands for "absent".
// Collective over the mesh of g.
void calc_corr_coeff(FView<const double, 4> temp, FView<const double, 4> c_corr, int nx, int ny, int nz, int nb,
                     FView<double, 1> at, FView<double, 1> bt, FView<double, 1> ac, FView<double, 1> bc, int n,
                     std::array<double, 2> z_temp, std::array<double, 2> z_comp, FView<double, 1> corr_tc,
                     const geominfo& g);

}  // namespace orv
