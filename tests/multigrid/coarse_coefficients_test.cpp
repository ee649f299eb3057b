// Density and conductivity carried to a coarser level: means of the fine
// cells and faces, the repeated index of a flat direction, the plus-side
// planes of the conductivities, and the ghost rule of the coarse density.
#include <gtest/gtest.h>

#include "multigrid/coarse_coefficients.hpp"
#include "state/settings_writer.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "stokes/stokes_test_fields.hpp"

namespace orv {
namespace {

struct Levels {
  geominfo gc;
  int nxf, nyf, nzf, nxc, nyc, nzc;
};

// The coarse level of the current grid, halved where the fine size is even
// and above 1.
void coarse_level(Levels& l) {
  const geominfo& gf = grid.gl;
  l.nxf = gf.nxpn;
  l.nyf = gf.nypn;
  l.nzf = gf.nzpn;
  auto half = [](int n) { return n > 1 ? n / 2 : 1; };
  l.nxc = half(l.nxf);
  l.nyc = half(l.nyf);
  l.nzc = half(l.nzf);
  coarse_geominfo(l.nxc, l.nyc, l.nzc, gf.nbpn, 1, 1, 1, 1, l.gc, gf);
}

TEST(CoarseDensity, MeanOfTheFineCellsAndZeroGradientGhosts) {
  for (const stokestest::Shape& s : {stokestest::box3d(8), stokestest::box2d(8)}) {
    stokestest::build(s);
    writable(bcs).x_bc = "pp";  // a permeable side keeps zero-gradient ghosts here too
    Levels l;
    coarse_level(l);
    FArray<double, 4> rf(scalar_layout(l.nxf, l.nyf, l.nzf, 1)), rc(scalar_layout(l.nxc, l.nyc, l.nzc, 1));
    for (int k = -1; k <= l.nzf; ++k)
      for (int j = -1; j <= l.nyf; ++j)
        for (int i = -1; i <= l.nxf; ++i) rf(i, j, k, 1) = 1 + i + 10 * j + 100 * k;
    rho_to_coarse(rf.view(), l.nxf, l.nyf, l.nzf, 1, grid.gl, grid.gl, rc.view(), l.nxc, l.nyc, l.nzc, 1, l.gc);
    const int fx = l.nxf / l.nxc, fy = l.nyf / l.nyc, fz = l.nzf / l.nzc;
    int wrong = 0;
    for (int k = 0; k < l.nzc; ++k)
      for (int j = 0; j < l.nyc; ++j)
        for (int i = 0; i < l.nxc; ++i) {
          // The mean of a linear field over the covered cells is its value
          // at their centre.
          const double ci = fx * i + 0.5 * (fx - 1), cj = fy * j + 0.5 * (fy - 1), ck = fz * k + 0.5 * (fz - 1);
          if (std::abs(rc(i, j, k, 1) - (1 + ci + 10 * cj + 100 * ck)) > 1e-12) ++wrong;
        }
    EXPECT_EQ(wrong, 0) << s.ny;
    EXPECT_EQ(rc(-1, 0, 0, 1), rc(0, 0, 0, 1));
    EXPECT_EQ(rc(l.nxc, 0, 0, 1), rc(l.nxc - 1, 0, 0, 1));
    EXPECT_EQ(rc(0, 0, -1, 1), rc(0, 0, 0, 1));
    deallocate_geominfo(l.gc);
  }
}

TEST(CoarseConductivity, FourFineFacesMakeOneCoarseFace) {
  stokestest::build(stokestest::box3d(8));
  Levels l;
  coarse_level(l);
  const auto fb = scalar_layout(l.nxf, l.nyf, l.nzf, 1), cb = scalar_layout(l.nxc, l.nyc, l.nzc, 1);
  FArray<double, 5> kf(fb[0], fb[1], fb[2], fb[3], Range{1, 3}), kc(cb[0], cb[1], cb[2], cb[3], Range{1, 3});
  // One value at an even x-face reaches one coarse face with weight 1/4;
  // an odd x-face is not sampled.
  kf(2, 2, 2, 1, 1) = 1;
  kf(3, 2, 2, 1, 1) = 5;
  tcond_to_coarse(kf.view(), grid.gl, grid.gl, l.nxf, l.nyf, l.nzf, 1, kc.view(), l.gc, l.nxc, l.nyc, l.nzc, 1);
  double sum = 0;
  for (std::size_t q = 0; q < kc.size(); ++q) sum += kc.flat(q);
  EXPECT_EQ(kc(1, 1, 1, 1, 1), 0.25);
  EXPECT_EQ(sum, 0.25);

  // A constant c: c inside, c/2 on one plus-side plane across the face,
  // c/4 where two meet; the minus ghost row stays 0.
  kf.fill(2.0);
  tcond_to_coarse(kf.view(), grid.gl, grid.gl, l.nxf, l.nyf, l.nzf, 1, kc.view(), l.gc, l.nxc, l.nyc, l.nzc, 1);
  EXPECT_EQ(kc(1, 1, 1, 1, 1), 2.0);
  EXPECT_EQ(kc(l.nxc, 1, 1, 1, 1), 2.0);
  EXPECT_EQ(kc(1, l.nyc, 1, 1, 1), 1.0);
  EXPECT_EQ(kc(1, l.nyc, l.nzc, 1, 1), 0.5);
  EXPECT_EQ(kc(1, 1, l.nzc, 1, 3), 2.0);
  EXPECT_EQ(kc(l.nxc, 1, 1, 1, 3), 1.0);
  EXPECT_EQ(kc(-1, 1, 1, 1, 1), 0.0);
  deallocate_geominfo(l.gc);
}

}  // namespace
}  // namespace orv
