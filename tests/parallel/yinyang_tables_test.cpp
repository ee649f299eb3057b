// Owned ranges, momentum limits, Yin-Yang interpolation tables and the
// single-point overlap forms, on one process.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/farray.hpp"
#include "halo_test_grid.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/yinyang_fill.hpp"
#include "parallel/yinyang_tables.hpp"
#include "support/death_test_output.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;

TEST(YinYangTables, FrameChangeIsItsOwnInverse) {
  double t, p, t2, p2;
  yintoyang(pi / 2, 0, t, p);
  EXPECT_NEAR(t, pi / 2, 1e-15);
  EXPECT_NEAR(p, pi, 1e-15);
  for (double th : {0.3, 1.1, 2.5})
    for (double ph : {-2.0, 0.4, 1.9}) {
      yintoyang(th, ph, t, p);
      yintoyang(t, p, t2, p2);
      EXPECT_NEAR(t2, th, 1e-13);
      EXPECT_NEAR(p2, ph, 1e-13);
    }
}

TEST(YinYangTables, MomentumLimitsAndOwnedRangesOfABox) {
  struct Case {
    const char *xbc, *ybc;
    int ixmin, ixmax, iymin, iymax;
  };
  const Case cases[] = {
      {"ww", "ww", 0, 7, 0, 7},  // periodic: every face is updated
      {"nn", "rr", 1, 7, 1, 7},  // walls with prescribed normal velocity
      {"pp", "pp", 0, 8, 0, 8},  // permeable walls: the wall faces are unknowns
      {"sn", "np", 1, 7, 1, 8},
  };
  for (const Case& c : cases) {
    testgrid::Shape s;
    testgrid::build(s);
    writable(bcs).x_bc = c.xbc;
    writable(bcs).y_bc = c.ybc;
    geominfo& g = writable(grid).gl;
    yy_edgeposition(g);
    EXPECT_EQ(g.ixmin4xmom, c.ixmin) << c.xbc;
    EXPECT_EQ(g.ixmax4xmom, c.ixmax) << c.xbc;
    EXPECT_EQ(g.iymin4ymom, c.iymin) << c.ybc;
    EXPECT_EQ(g.iymax4ymom, c.iymax) << c.ybc;
    EXPECT_EQ(g.izmin4zmom, 1);
    for (int j = -1; j <= g.nypn; ++j) {
      EXPECT_EQ(g.yy_ixmin(j), 0);
      EXPECT_EQ(g.yy_ixmax(j), g.nxpn - 1);
    }
  }
}

TEST(YinYangTables, OwnedRangesAndGhostIndicesOfTheShell) {
  for (bool minoverlap : {false, true}) {
    testgrid::Shape s;
    s.yinyang = true;
    s.minoverlap = minoverlap;
    s.nxtot = 16;
    s.nytot = 48;
    testgrid::build(s);
    const geominfo& g = grid.gl;
    const int nxg = 16, nyg = 48;
    if (!minoverlap) {
      for (int j = -1; j <= nyg; ++j) {
        EXPECT_EQ(g.ixghost(3, 1, j), -1);
        EXPECT_EQ(g.ixghost(3, 2, j), nxg);
        EXPECT_EQ(g.ixghost(1, 2, j), nxg + 1);  // the normal velocity one face further out
      }
    } else {
      // Trimmed corners: widest in the corner rows, symmetric, ranges centred.
      EXPECT_GT(g.yy_ixgmin(0), 0);
      EXPECT_EQ(g.yy_ixgmin(nyg / 2), 0);
      for (int j = 0; j < nyg; ++j) {
        EXPECT_EQ(g.yy_ixgmin(j), g.yy_ixgmin(nyg - 1 - j));
        EXPECT_EQ(g.yy_ixgmax(j) + g.yy_ixgmin(j), nxg - 1);
        if (j > 0 && j <= nyg / 2) { EXPECT_LE(g.yy_ixgmin(j), g.yy_ixgmin(j - 1)); }
      }
      for (int i = 0; i < nxg; ++i) EXPECT_EQ(g.yy_iygmax(i) + g.yy_iygmin(i), nyg - 1);
    }
    // Interpolation weights sum to one (before the rotation for velocities).
    for (int j = -1; j <= nyg; ++j)
      for (int side = 1; side <= 2; ++side)
        EXPECT_NEAR(g.wts_x(side, 0, 0, j) + g.wts_x(side, 1, 0, j) + g.wts_x(side, 0, 1, j) +
                        g.wts_x(side, 1, 1, j),
                    1.0, 1e-12);
  }
  FArray<int, 2> ixy0(Range{1, 2}, Range{1, 2});
  FArray<double, 3> h(Range{1, 2}, Range{0, 1}, Range{0, 1});
  calc_v_hinterp_wts(0.37, 1.21, 16, 48, pi / 32, pi / 32, ixy0, h);
  for (int c = 1; c <= 2; ++c) EXPECT_NEAR(h(c, 0, 0) + h(c, 1, 0) + h(c, 0, 1) + h(c, 1, 1), 1.0, 1e-12);
}

TEST(YinYangTables, GhostWithoutSourceEndsTheRun) {
  testgrid::Shape s;
  s.yinyang = true;
  s.nxtot = 16;
  s.nytot = 48;
  testgrid::build(s);
  FArray<int, 3> v0(Range{1, 2}, Range{1, 2}, Range{1, 2});
  FArray<int, 1> s0(Range{1, 2});
  FArray<double, 4> wv(Range{1, 2}, Range{1, 2}, Range{0, 1}, Range{0, 1});
  FArray<double, 2> ws(Range{0, 1}, Range{0, 1});
  // The middle of a block lies outside the other block.
  EXPECT_ENDS_RUN(calc_yy_cellwts(8, 24, 0, 0, 24, 8, 16, 48, v0, s0, wv, ws), "ERROR yy_cellwts i[xy]m=");
}

// One process holds the whole shell: no message is sent, and the single-point
// forms agree with the fill's tables.
TEST(YinYangFill, OneProcessNeedsNoMessage) {
  testgrid::Shape s;
  s.yinyang = true;
  s.nxtot = 16;
  s.nytot = 48;
  testgrid::build(s);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<double, 5> v(Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, 2}, Range{1, 4});
  // Block b holds b + 10*ic in the interior: a constant per block.
  for (int ic = 1; ic <= 4; ++ic)
    for (int ib = 1; ib <= 2; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy <= ny; ++iy)
          for (int ix = 0; ix <= nx; ++ix) v(ix, iy, iz, ib, ic) = ib + 10.0 * ic;
  exchange_sides(v, g, 1, 5);
  // Cell-centred ghosts of block 1 come from block 2 and vice versa.
  EXPECT_NEAR(v(-1, 5, 0, 1, 4), 42.0, 1e-12);
  EXPECT_NEAR(v(nx, 7, 1, 2, 4), 41.0, 1e-12);
  EXPECT_NEAR(v(4, -1, 0, 1, 3), 32.0, 1e-12);

  FArray<double, 4> a(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 2});
  for (int ib = 1; ib <= 2; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) a(ix, iy, iz, ib) = (ib == 1 ? 1.0 : 2.0) * (1 + ix + 0.5 * iy);
  // An edge cell of block 1 lies in the interior of block 2.
  const double val = a_yintoyang(0, 16, 0, 1, a);
  EXPECT_GT(val, 2.0);
  double vyin[3];
  v_yintoyang(0, 16, 0, 1, v, vyin);
  EXPECT_NEAR(vyin[2], 32.0, 1e-12);
  // The middle of block 1 has no source in block 2.
  EXPECT_ENDS_RUN(a_yintoyang(8, 24, 0, 1, a), "ERROR a_yintoyang i[xy]m=");
}

TEST(HaloExchange, OneProcessPeriodicCopyNeedsNoMessage) {
  testgrid::Shape s;
  s.xper = true;
  s.yper = true;
  testgrid::build(s);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<double, 4> t(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1});
  for (int iz = -1; iz <= nz; ++iz)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) t(ix, iy, iz, 1) = ix + 100.0 * iy + 1e4 * iz;
  exchange_sides_scalar(t, g);
  EXPECT_EQ(t(-1, 3, 2, 1), t(nx - 1, 3, 2, 1));
  EXPECT_EQ(t(nx, -1, 2, 1), t(0, ny - 1, 2, 1));
  EXPECT_EQ(t(3, 2, -1, 1), 3 + 200.0 - 1e4);  // the bottom wall is left alone
  exchange_zpside(t, g);
  exchange_xpside(t, g);
}

}  // namespace
}  // namespace orv
