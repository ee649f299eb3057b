// mpi-procs: 1 2 4
// Flow diagnostics of analytic velocity fields in a Cartesian box, on every
// process layout: vorticity and divergence profiles, Lyapunov exponents,
// plateness of the surface and the temperature-continent correlation of a
// y-z box. The expected values hold on every layout, so the layouts agree.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "diagnostics/correlation.hpp"
#include "diagnostics/lyapunov.hpp"
#include "diagnostics/plateness.hpp"
#include "diagnostics/vorticity_divergence.hpp"
#include "driver/driver_test_grid.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::make_field;

// Height of the wall below (0) or the centre of (1) global level z.
double zg(int w, int z) { return grid.zg(w, z); }
// Horizontal positions of the x and y faces and centres (global index).
double xface(int i) { return i * grid.dx; }
double xcentre(int i) { return (i + 0.5) * grid.dx; }
double ycentre(int j) { return (j + 0.5) * grid.dy; }

struct VorDiv {
  FArray<double, 3> vor{Range{1, 3}, Range{0, grid.nztot}, Range{1, 2}};
  FArray<double, 2> div{Range{1, 3}, Range{0, grid.nztot}};
  FArray<double, 2> vorg{Range{1, 3}, Range{1, 2}};
  FArray<double, 1> divg{Range{1, 3}};
};

VorDiv vorticity_divergence_of(const FArray<double, 5>& u) {
  const geominfo& g = grid.gl;
  VorDiv r;
  vorticity_divergence(u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, r.vor.view(), r.div.view(), r.vorg.view(),
                       r.divg.view());
  return r;
}

// Every level's triple (rms, min, max) of profile `p` equals (rms, lo, hi),
// and so does the whole domain's `w`.
template <class P>
void expect_levels(const P& p, double rms, double lo, double hi, const double* w, const char* what) {
  for (int iz = 0; iz <= grid.nztot; ++iz) {
    EXPECT_NEAR(p(1, iz), rms, 1e-12) << what << " level " << iz;
    EXPECT_NEAR(p(2, iz), lo, 1e-12) << what << " level " << iz;
    EXPECT_NEAR(p(3, iz), hi, 1e-12) << what << " level " << iz;
  }
  EXPECT_NEAR(w[0], rms, 1e-12) << what;
  EXPECT_NEAR(w[1], lo, 1e-12) << what;
  EXPECT_NEAR(w[2], hi, 1e-12) << what;
}

class FlowDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tall enough that four processes split the box vertically too.
    drvtest::setup_box(4, 4, 8);
    writable(control).quiet = true;
  }
};

TEST_F(FlowDiagnostics, VorticityAndDivergenceOfSimpleFlows) {
  const double s = 0.7;
  // Shear vx = S y: vertical vorticity -S, nothing else.
  {
    const VorDiv r = vorticity_divergence_of(
        make_field(grid.gl, 1, 4, [&](int c, int, int y, int) { return c == 1 ? s * ycentre(y) : 0.0; }));
    const double wz[3] = {r.vorg(1, 2), r.vorg(2, 2), r.vorg(3, 2)};
    const double wh[3] = {r.vorg(1, 1), r.vorg(2, 1), r.vorg(3, 1)};
    const double d[3] = {r.divg(1), r.divg(2), r.divg(3)};
    auto vertical = [&](int j, int iz) { return r.vor(j, iz, 2); };
    auto horizontal = [&](int j, int iz) { return r.vor(j, iz, 1); };
    expect_levels(vertical, s, -s, -s, wz, "vertical vorticity of vx = S y");
    expect_levels(horizontal, 0, 0, 0, wh, "horizontal vorticity of vx = S y");
    expect_levels(r.div, 0, 0, 0, d, "divergence of vx = S y");
  }
  // Stretching vx = S x: divergence S; vertical shear vy = S z: horizontal
  // vorticity S on every wall.
  {
    const VorDiv r = vorticity_divergence_of(make_field(grid.gl, 1, 4, [&](int c, int x, int, int z) {
      return c == 1 ? s * xface(x) : c == 2 ? s * zg(1, z) : 0.0;
    }));
    const double d[3] = {r.divg(1), r.divg(2), r.divg(3)};
    const double wh[3] = {r.vorg(1, 1), r.vorg(2, 1), r.vorg(3, 1)};
    expect_levels(r.div, s, s, s, d, "divergence of vx = S x");
    auto horizontal = [&](int j, int iz) { return r.vor(j, iz, 1); };
    expect_levels(horizontal, s, s, s, wh, "horizontal vorticity of vy = S z");
  }
}

TEST_F(FlowDiagnostics, LyapunovExponents) {
  const geominfo& g = grid.gl;
  const double w = 1.3;
  struct Case {
    const char* name;
    std::function<double(int, int, int, int)> v;
    double expect;
  };
  const Case cases[] = {
      {"uniform velocity", [](int c, int, int, int) { return c <= 3 ? 2.0 : 0.0; }, 0.0},
      {"rigid rotation about z",
       [&](int c, int x, int y, int) { return c == 1 ? -w * ycentre(y) : c == 2 ? w * xcentre(x) : 0.0; }, w * w},
      {"simple shear vx = G z", [&](int c, int, int, int z) { return c == 1 ? w * zg(1, z) : 0.0; }, w * w},
  };
  for (const Case& c : cases) {
    const FArray<double, 5> u = make_field(g, 1, 4, c.v);
    FArray<double, 4> ly(scalar_layout(g));
    ly.fill(-7.0);
    writable(control).quiet = false;
    testing::internal::CaptureStdout();
    lyapunov(u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, ly.view());
    const std::string out = testing::internal::GetCapturedStdout();
    writable(control).quiet = true;
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          const bool interior = ix >= 0 && ix < g.nxpn && iy >= 0 && iy < g.nypn && iz >= 0 && iz < g.nzpn;
          if (interior)
            ASSERT_NEAR(ly(ix, iy, iz, 1), c.expect, 1e-12) << c.name;
          else
            ASSERT_EQ(ly(ix, iy, iz, 1), -7.0) << c.name << ": ghost cell changed";
        }
    // Process 0 reports the volume mean and the maximum.
    if (control.me0) {
      const auto v = drvtest::numbers_of(out.substr(out.find(':') + 1));
      ASSERT_EQ(out.rfind("   Lyapunov exponents, mean and maximum: ", 0), 0u) << out;
      ASSERT_EQ(v.size(), 2u) << out;
      EXPECT_NEAR(v[0], c.expect, 1e-9) << c.name;
      EXPECT_NEAR(v[1], c.expect, 1e-9) << c.name;
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST_F(FlowDiagnostics, PlatenessOfTheSurface) {
  const geominfo& g = grid.gl;
  auto fractions = [&](const std::function<double(int, int, int, int)>& v) {
    const FArray<double, 5> u = make_field(g, 1, 4, v);
    double f80 = -1, f90 = -1;
    plateness(u.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, f80, f90);
    return std::pair{f80, f90};
  };
  // A translation deforms nothing.
  EXPECT_EQ(fractions([](int c, int, int, int) { return c == 1 ? 1.0 : 0.0; }), std::pair(0.0, 0.0));
  // Uniform shear: every one of the 16 equal cells deforms alike, so 80 %
  // needs 13 of them and 90 % needs 15.
  const auto [f80, f90] = fractions([](int c, int, int y, int) { return c == 1 ? 0.5 * ycentre(y) : 0.0; });
  EXPECT_DOUBLE_EQ(f80, 13.0 / 16);
  EXPECT_DOUBLE_EQ(f90, 15.0 / 16);
}

// On the Yin-Yang shell (spherical formulas, two blocks, cells of zero
// area skipped) the fractions equal those of the whole grid held by one
// process, whatever the layout.
TEST(Plateness, ShellAgreesWithTheWholeGrid) {
  testgrid::Shape s;
  s.yinyang = true;
  s.nxtot = 8;
  s.nytot = 24;
  s.nztot = 2;
  testgrid::build(s);
  writable(control).quiet = true;
  geominfo whole;
  testgrid::build_whole(whole);
  auto v = [](int c, int x, int y, int) {
    const double th = (x + 0.5) * grid.dx, ph = (y + 0.5) * grid.dy;
    return c == 1 ? 0.3 * std::cos(2 * ph) * std::sin(th) : c == 2 ? std::sin(3 * th) + 0.2 * std::sin(ph) : 0.0;
  };
  auto fractions = [&](const geominfo& g) {
    const FArray<double, 5> u = make_field(g, 1, 4, v);
    double f80 = -1, f90 = -1;
    plateness(u.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, f80, f90);
    return std::pair{f80, f90};
  };
  const auto [f80, f90] = fractions(grid.gl);
  const auto [w80, w90] = fractions(whole);
  EXPECT_GT(f80, 0.1);
  EXPECT_LT(f90, 1.0);
  EXPECT_NEAR(f80, w80, 1e-12);
  EXPECT_NEAR(f90, w90, 1e-12);
  deallocate_geominfo(whole);
}

// A y-z box: temperature cos(2 pi y / width) in every level; the mask the
// same pattern. The temperature band holds levels, the default continent
// band none (16 layers are too coarse for its depth of 0.0173).
TEST(Correlation, CoefficientsOfOneHarmonic) {
  drvtest::setup_box(1, 16, 16);
  writable(control).quiet = true;
  const geominfo& g = grid.gl;
  ASSERT_TRUE(control.twod_yz);
  const double width = grid.domain_width(2);
  const FArray<double, 5> t =
      make_field(g, 0, 1, [&](int, int, int y, int) { return std::cos(2 * std::numbers::pi * ycentre(y) / width); });
  const int n = 5;
  FArray<double, 1> at(Range{0, n}), bt(Range{0, n}), ac(Range{0, n}), bc(Range{0, n}), corr(Range{0, n});
  auto run = [&](std::array<double, 2> zt, std::array<double, 2> zc) {
    calc_corr_coeff(drvtest::scalar_of(t), drvtest::scalar_of(t), g.nxpn, g.nypn, g.nzpn, g.nbpn, at.view(),
                    bt.view(), ac.view(), bc.view(), n, zt, zc, corr.view(), g);
  };
  run({0.3, 0.1}, {0.07, 0.0});
  EXPECT_NEAR(at(1), 1.0, 1e-12);
  EXPECT_NEAR(ac(1), 1.0, 1e-12);
  EXPECT_NEAR(bt(1), 0.0, 1e-12);
  EXPECT_NEAR(bc(1), 0.0, 1e-12);
  EXPECT_NEAR(corr(1), 1.0, 1e-12);
  for (int k = 2; k <= n; ++k)
    for (const FArray<double, 1>* a : {&at, &bt, &ac, &bc, &corr}) EXPECT_NEAR((*a)(k), 0.0, 1e-12) << k;
  for (const FArray<double, 1>* a : {&at, &bt, &ac, &bc, &corr}) EXPECT_EQ((*a)(0), 0.0);
  // The default bands: the continent band holds no level, so its
  // coefficients and the products are absent (NaN), never 0/0.
  run({0.3, 0.1}, {0.0173, 0.0});
  EXPECT_NEAR(at(1), 1.0, 1e-12);
  for (int k = 1; k <= n; ++k) {
    EXPECT_TRUE(std::isnan(ac(k)) && std::isnan(bc(k)) && std::isnan(corr(k))) << k;
    EXPECT_FALSE(std::isnan(at(k)) || std::isnan(bt(k))) << k;
  }
}

}  // namespace
}  // namespace orv
