// Forward and back spherical-harmonic transforms on the Yin-Yang shell
// (quadrature with the overlap weights): known harmonics give their
// coefficients, the errors shrink as the grid is refined, a constant lands
// in degree 0 only, forward then back returns the field; and the two
// spectrum files with their record counts and formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/spectrum_files.hpp"
#include "diagnostics/spherical_harmonics.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

constexpr double pi = 3.141592653589793;

// A patch gets three times as many cells in phi as in theta, so 16 gives 16 x 48. The call
// replaces the global grid, so fields and coefficients made before it belong to the old one.
void build_shell(int nxtot, int nztot) {
  testgrid::Shape s;
  s.yinyang = true;
  s.minoverlap = true;
  s.nxtot = nxtot;
  s.nytot = 3 * nxtot;
  s.nztot = nztot;
  testgrid::build(s);
  writable(control).quiet = true;
}

// A one-value field (1:1, -1:nx, -1:ny, 0:nz-1, 1:nb) of f(theta, phi, layer).
template <class F>
FArray<double, 5> field_of(int nz, F f) {
  // The layer count comes from the argument, so a one-layer array can be made on any grid. The
  // horizontal ghost cells receive the exact value of f at their own centre, so no halo exchange
  // is needed before a transform.
  const geominfo& g = grid.gl;
  FArray<double, 5> a(Range{1, 1}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{0, nz - 1}, Range{1, g.nbpn});
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          double th, ph;
          cell_centre_angles(ix, iy, ib, th, ph);
          a(1, ix, iy, iz, ib) = f(th, ph, iz);
        }
  return a;
}

struct Fit {
  double target_error;  // |c(l,m) - expected|
  double other;         // largest |c| of every other (l', m')
};

// Single-layer transform of Re(Y_lm) at lmax 6.
Fit fit_harmonic(int l, int m) {
  constexpr int lmax = 6;
  const FArray<double, 5> a = field_of(1, [&](double th, double ph, int) { return ylm(th, ph, l, m).real(); });
  FArray<cplx, 4> c = spec_array(1, lmax, 1);
  calc_shm_spec(a, lmax, c, SpecLayers::single_layer);
  // For m > 0, Re(Y_lm) is (Y_lm + conj(Y_lm)) / 2, and the conjugate part is orthogonal to Y_lm,
  // which leaves 1/2. For m = 0 the harmonic is already real and its coefficient is 1.
  const double want = m == 0 ? 1.0 : 0.5;
  Fit fit{std::abs(c(1, l, m, 0) - want), 0.0};
  // Orders above the degree are skipped, since no harmonic exists there.
  for (int l2 = 0; l2 <= lmax; ++l2)
    for (int m2 = 0; m2 <= l2; ++m2)
      if (l2 != l || m2 != m) fit.other = std::max(fit.other, std::abs(c(1, l2, m2, 0)));
  return fit;
}

TEST(Spectra, KnownHarmonicsConvergeWithTheGrid) {
  struct Case {
    int l, m;
  };
  for (const Case k : {Case{1, 0}, Case{2, 0}, Case{2, 1}, Case{3, 2}, Case{4, 4}, Case{5, 3}}) {
    SCOPED_TRACE("l=" + std::to_string(k.l) + " m=" + std::to_string(k.m));
    // Doubling nxtot halves the spacing in both angles, so a second-order error should fall to
    // about 0.25 of the coarse one. The factor 0.35 below leaves room for higher-order terms.
    build_shell(16, 1);
    const Fit coarse = fit_harmonic(k.l, k.m);
    build_shell(32, 1);
    const Fit fine = fit_harmonic(k.l, k.m);
    EXPECT_LT(fine.target_error, 5e-4);
    EXPECT_LT(fine.other, 5e-4);
    // Second order: the leakage into other coefficients falls about fourfold.
    EXPECT_LT(fine.other, 0.35 * coarse.other);
    // The larger of the two errors is compared, because the target error alone can be small on the
    // coarse grid and need not shrink by the same factor.
    EXPECT_LT(std::max(fine.target_error, fine.other), 0.35 * std::max(coarse.target_error, coarse.other));
  }
}

TEST(Spectra, ConstantLandsInDegreeZero) {
  build_shell(16, 3);
  constexpr int lmax = 4;
  const double k = 2.75;
  const FArray<double, 5> a = field_of(3, [&](double, double, int) { return k; });
  FArray<cplx, 4> c = spec_array(1, lmax, 3);
  calc_shm_spec(a, lmax, c, SpecLayers::all_layers);
  for (int iz = 0; iz < 3; ++iz)
    for (int l = 0; l <= lmax; ++l)
      for (int m = 0; m <= lmax; ++m) {
        // The constant times the conjugate of Y_00 = 1 / (2 sqrt(pi)), summed over the weights,
        // gives k garea / (2 sqrt(pi)). With garea near 4 pi this is about 2.75 * 3.545 = 9.75.
        // Using garea itself keeps the comparison at rounding level. The other coefficients reach
        // 0 as closely on this coarse grid because the transform takes out the area mean first.
        // Orders m > l are read too and must be 0.
        const cplx want = l == 0 && m == 0 ? cplx(k * grid.garea / (2 * std::sqrt(pi)), 0) : cplx(0, 0);
        EXPECT_NEAR(std::abs(c(1, l, m, iz) - want), 0.0, 1e-12) << l << " " << m << " " << iz;
      }
}

TEST(Spectra, ForwardThenBackReturnsTheField) {
  build_shell(32, 1);
  const geominfo& g = grid.gl;
  constexpr int lmax = 4;
  // Two values per point: a sum of harmonics up to degree 3 with a mean, and its negative.
  auto f = [](double th, double ph, int) {
    // Degree 3 lies below lmax 4, so truncation loses nothing. The imaginary part of Y_21 has the
    // coefficient -i/2, so the factor -0.7 gives 0.35i and the test covers complex coefficients as
    // well as real ones.
    return 1.5 + ylm(th, ph, 1, 0).real() - 0.7 * ylm(th, ph, 2, 1).imag() + 0.4 * ylm(th, ph, 3, 3).real();
  };
  FArray<double, 5> one = field_of(1, f);
  FArray<double, 4> map(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) {
        map(1, ix, iy, ib) = one(1, ix, iy, 0, ib);
        // With opposite signs, an exchange of the two values would give an error of twice the
        // field instead of passing unnoticed.
        map(2, ix, iy, ib) = -one(1, ix, iy, 0, ib);
      }
  FArray<cplx, 4> c = spec_array(2, lmax, 1);
  calc_shm_spec(as_single_layer(map), lmax, c, SpecLayers::single_layer);
  FArray<double, 4> back(map.bounds());
  // A nonzero start value shows that the back transform itself writes the zeros expected in the
  // ghost cells.
  back.fill(7.0);
  spec_to_real2d(single_layer_coefficients(c), lmax, back);
  double worst = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix)
        for (int v = 1; v <= 2; ++v) {
          const bool ghost = ix < 0 || iy < 0 || ix == g.nxpn || iy == g.nypn;
          if (ghost)
            EXPECT_EQ(back(v, ix, iy, ib), 0.0);
          else
            worst = std::max(worst, std::abs(back(v, ix, iy, ib) - map(v, ix, iy, ib)));
        }
  // The bound reflects the quadrature error of the forward transform on this grid, which is far
  // above rounding.
  EXPECT_LT(worst, 5e-3);

  // The 3-D back transform of every layer: inner ghosts filled, wall ghost
  // layers (one process holds both walls) left at 0.
  FArray<cplx, 3> c3(Range{0, lmax}, Range{0, lmax}, Range{0, grid.nztot - 1});
  // The first value's coefficients are used, so the result can be compared with back(1, ...).
  for (int l = 0; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) c3(l, m, 0) = c(1, l, m, 0);
  FArray<double, 4> s(scalar_layout(g));
  spec_to_real3d(c3, lmax, s);
  EXPECT_EQ(s(3, 3, -1, 1), 0.0);
  // The grid has one layer, so index 1 is already the ghost layer above the top wall, as -1 is the
  // one below the bottom wall.
  EXPECT_EQ(s(3, 3, 1, 1), 0.0);
  // Both back transforms sum the same coefficients, so they agree to rounding, while the
  // comparison with f below carries the forward error.
  EXPECT_NEAR(s(3, 3, 0, 1), back(1, 3, 3, 1), 1e-12);
  double th, ph;
  cell_centre_angles(-1, -1, 2, th, ph);
  EXPECT_NEAR(s(-1, -1, 0, 2), f(th, ph, 0), 5e-3);  // horizontal ghost ring filled
}

TEST(Spectra, RefusesNonSphericalGeometry) {
  // A default Shape is not spherical, so the transform must end the run with the message instead
  // of returning coefficients.
  testgrid::build(testgrid::Shape{});
  const FArray<double, 5> a(Range{1, 1}, Range{-1, grid.gl.nxpn}, Range{-1, grid.gl.nypn}, Range{0, 0},
                            Range{1, grid.gl.nbpn});
  FArray<cplx, 4> c = spec_array(1, 2, 1);
  EXPECT_ENDS_RUN(calc_shm_spec(a, 2, c, SpecLayers::single_layer), "ERROR: calling shm_spec when not spherical");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  // std::getline drops the line ends and adds no empty entry after a final one, so the size of the
  // result is the number of records. Lines holding only blanks are kept.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(Spectra, PowerSpectrumFileOfOneHarmonicLayer) {
  build_shell(32, 3);
  constexpr int lmax = 5;
  struct Case {
    int l, m;
  };
  for (const Case k : {Case{3, 0}, Case{3, 2}, Case{4, 1}}) {
    // Re(Y_lm) in layer 1 of three, 0 in the others.
    const FArray<double, 5> a =
        field_of(3, [&](double th, double ph, int iz) { return iz == 1 ? ylm(th, ph, k.l, k.m).real() : 0.0; });
    FArray<cplx, 4> c = spec_array(1, lmax, 3);
    calc_shm_spec(a, lmax, c, SpecLayers::all_layers);
    ::testsupport::ScratchDir dir;
    const std::string stem = dir.file("run");
    // The trailing blanks of the tag do not reach the file name, and the number is padded to five
    // digits: "_tlm  " and 12 give "_tlm00012.dat".
    write_shm_spec_ascii(c, lmax, 3, stem, "_tlm  ", 12);
    const std::vector<std::string> lines = lines_of(::testsupport::read_file(stem + "_tlm00012.dat"));
    // Each degree takes three layer records and one separator, so lmax 5 gives 6 * 4 = 24 lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>((lmax + 1) * 4));
    // The power is |c|^2 / (2l+1) with each order m >= 0 counted once, not doubled for -m. Case
    // (3, 0) gives 1/7 = 0.143, case (3, 2) gives 0.25/7 = 0.036.
    const double want = (k.m == 0 ? 1.0 : 0.25) / (2 * k.l + 1);
    for (int l = 0; l <= lmax; ++l) {
      for (int iz = 0; iz < 3; ++iz) {
        // Degree 3 in layer 1, for example, is at index 4 * 3 + 1 = 13.
        std::istringstream row(lines[4 * l + iz]);
        int lr = -1;
        double z = -1, s = -1;
        row >> lr >> z >> s;
        EXPECT_EQ(lr, l);
        EXPECT_DOUBLE_EQ(z, grid.zg(0, iz));
        EXPECT_NEAR(s, l == k.l && iz == 1 ? want : 0.0, 2e-3 * want) << l << " " << iz;
      }
      EXPECT_EQ(lines[4 * l + 3], "  ");
    }
  }
}

TEST(Spectra, CoefficientFileRecords) {
  build_shell(16, 1);
  constexpr int lmax = 16;
  FArray<cplx, 4> c = spec_array(2, lmax, 1);
  c(1, 2, 1, 0) = cplx(0.5, -0.25);
  c(2, 2, 1, 0) = cplx(1234.5, 0);
  ::testsupport::ScratchDir dir;
  const std::string stem = dir.file("run");
  write_sphharm_ascii(single_layer_coefficients(c), lmax, stem, "_glm  ", 3);
  const std::vector<std::string> lines = lines_of(::testsupport::read_file(stem + "_glm00003.dat"));
  // Degrees 0 to 16 with orders 0 to l make 17 * 18 / 2 = 153 records.
  ASSERT_EQ(lines.size(), 153u);
  EXPECT_EQ(lines[0], "       0       0   0.00000E+00   0.00000E+00   0.00000E+00   0.00000E+00");
  // The record of (l, m) is at l(l+1)/2 + m, here 3 + 1 = 4. After it come the real and imaginary
  // parts of value 1, then those of value 2.
  EXPECT_EQ(lines[4], "       2       1   5.00000E-01  -2.50000E-01   1.23450E+03   0.00000E+00");
  EXPECT_EQ(lines[152].substr(0, 16), "      16      16");
  // A lone value and degree 0 alone: one record of two reals; a scalar field is refused.
  FArray<cplx, 4> c1 = spec_array(1, 0, 1);
  c1(1, 0, 0, 0) = cplx(2, 3);
  write_sphharm_ascii(single_layer_coefficients(c1), 0, stem, "_x", 4);
  EXPECT_EQ(::testsupport::read_file(stem + "_x00004.dat"), "       0       0   2.00000E+00   3.00000E+00\n");
  EXPECT_ENDS_RUN(write_shm_spec_ascii(c1, 0, 1, stem, "_tlm", 4), "write_shm_spec only does 3D scalar fields");
}

}  // namespace
}  // namespace orv
