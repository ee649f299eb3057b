// Text files of spherical-harmonic coefficients, one per frame and
// quantity, named by the output stem, the suffix, the five-digit frame
// number and ".dat". Process 0 writes them (the coefficients are the same on
// every process after the forward transform), under a temporary name that
// becomes the real one when the file is complete.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "diagnostics/spherical_harmonics.hpp"

namespace orv {

// Name of a spectrum file: stem, suffix (both without trailing blanks),
// frame number in five digits, ".dat".
std::string spectrum_file_name(const std::string& name_stem, const std::string& cen, int inum);

// Power spectrum of a 3-D scalar field, c (1:1, 0:lmax, 0:lmax, 0:nzg-1):
// for each degree l, one free-format line per layer with l, the height of
// the layer's lower wall and sum_m |c_lm|^2 / (2l+1), then a blank line.
// Stops the run ("write_shm_spec only does 3D scalar fields") for more than
// one value per point or a single layer. Called by every process.
void write_shm_spec_ascii(FView<const cplx, 4> c, int lmax, int nzg, const std::string& name_stem,
                          const std::string& cen, int inum);

// The coefficients of a single-layer quantity, c (1:nval, 0:lmax, 0:lmax):
// one record "(2i8,4(1pe14.5))" per (l, m <= l) with l, m and the real and
// imaginary parts of every value. Called by every process.
void write_sphharm_ascii(FView<const cplx, 3> c, int lmax, const std::string& name_stem, const std::string& cen,
                         int inum);

}  // namespace orv
