// Finite strain on tracers: the implicit midpoint step is exact for a
// uniform simple shear (G(1,3) grows by s dt per step, the printed largest
// stretch is the analytic one), keeps G orthogonal in a rigid rotation and
// unchanged without flow; x-z runs keep the y row and column zero; the 3x3
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "base/mat3x3.hpp"
#include "parallel/field_layout.hpp"
#include "state/control.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_strain.hpp"

namespace orv {
namespace {

// Velocity u(x, z) (components x and z) on every face and ghost of the
// finest grid of a Cartesian box.
FArray<double, 5> flow(const std::function<double(double, double)>& vx,
                       const std::function<double(double, double)>& vz) {
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g));
  u.fill(0.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        const double xf = (g.ix0 + i) * grid.dx, xc = xf + 0.5 * grid.dx;
        u(i, j, k, 1, 1) = vx(xf, grid.zl(1, k));
        u(i, j, k, 1, 3) = vz(xc, grid.zl(0, k));
      }
  return u;
}

Mat3 strain_of(const TracerStore& ts, int i) {
  Mat3 m{};
  for (int k = 0; k < 9; ++k) m[k] = ts.tra(tracerstuff.defpos + k, i, 1);
  return m;
}

std::string step(TracerStore& ts, const FArray<double, 5>& u, double dt) {
  const geominfo& g = grid.gl;
  testing::internal::CaptureStdout();
  shear_tracers(ts, dt, u.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g);
  return testing::internal::GetCapturedStdout();
}

class TracerStrain : public ::testing::Test {
 protected:
  TracerStore ts;
  void start(int ny) {
    tracertest::start({8, ny, 8, false, false}, ts, [] {
      writable(tracerstuff).ntracers = 200;
      writable(tracerstuff).tracers_strain = true;
      writable(tracerstuff).trastrain_diagnostics = true;
    });
    ASSERT_GT(ts.ntrl(1), 0);
  }
};

TEST_F(TracerStrain, SimpleShearIsExact) {
  start(8);
  const double s = 0.7, dt = 0.1;
  const FArray<double, 5> u = flow([&](double, double z) { return s * z; }, [](double, double) { return 0.0; });
  std::string out;
  for (int n = 1; n <= 5; ++n) out = step(ts, u, dt);
  const double gamma = 5 * s * dt;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const Mat3 m = strain_of(ts, i);
    Mat3 expect = identity3();
    at(expect, 1, 3) = gamma;
    for (int k = 0; k < 9; ++k) ASSERT_NEAR(m[k], expect[k], 1e-12) << "tracer " << i << " slot " << k;
  }
  // Largest squared stretch of the shear gamma: 1 + gamma^2/2 + gamma sqrt(1 + gamma^2/4).
  const double stretch = 1 + gamma * gamma / 2 + gamma * std::sqrt(1 + gamma * gamma / 4);
  std::istringstream line(out.substr(out.find('=') + 1));
  double fmean = 0, fmax = 0;
  line >> fmean >> fmax;
  EXPECT_NEAR(fmax, std::log10(stretch), 1e-4);
  EXPECT_NEAR(fmean, std::log10(stretch), 1e-4);
}

TEST_F(TracerStrain, RotationKeepsGOrthogonalAndRestFlowChangesNothing) {
  start(8);
  const double w = 0.9;
  const FArray<double, 5> u =
      flow([&](double, double z) { return w * (z - 0.5); }, [&](double x, double) { return -w * (x - 0.5); });
  for (int n = 0; n < 4; ++n) step(ts, u, 0.2);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const Mat3 m = strain_of(ts, i), mmt = matmul3_bt(m, m), id = identity3();
    for (int k = 0; k < 9; ++k) ASSERT_NEAR(mmt[k], id[k], 1e-12) << "tracer " << i;
  }
  const Mat3 before = strain_of(ts, 1);
  const FArray<double, 5> rest = flow([](double, double) { return 0.0; }, [](double, double) { return 0.0; });
  step(ts, rest, 0.2);
  EXPECT_EQ(strain_of(ts, 1), before);
  reset_tracer_strain(ts, 1, 1);
  EXPECT_EQ(strain_of(ts, 1), identity3());
}

TEST_F(TracerStrain, XzRunsKeepTheYRowAndColumnZero) {
  start(1);
  ASSERT_TRUE(control.twod_xz);
  const FArray<double, 5> u = flow([](double, double z) { return 0.5 * z; }, [](double, double) { return 0.0; });
  step(ts, u, 0.1);
  const Mat3 m = strain_of(ts, 1);
  for (auto [i, j] : {std::pair{2, 1}, std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 3}})
    EXPECT_EQ(at(m, i, j), 0.0) << i << j;
  EXPECT_NEAR(at(m, 1, 3), 0.05, 1e-12);
}

TEST(Mat3x3, InverseAndRows) {
  const Mat3 a = {2, 1, 0, -1, 3, 0.5, 0.25, 0, 4};
  Mat3 ainv{};
  mat3x3inv(a, ainv);
  const Mat3 p = matmul3(a, ainv), id = identity3();
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(p[k], id[k], 1e-14);
  EXPECT_EQ(matrix_rows(identity3()),
            "  1.0000E+00  0.0000E+00  0.0000E+00\n"
            "  0.0000E+00  1.0000E+00  0.0000E+00\n"
            "  0.0000E+00  0.0000E+00  1.0000E+00\n");
}

}  // namespace
}  // namespace orv
