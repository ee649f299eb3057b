// Scalar Poisson solver on one process: a zero right-hand side, a NaN that
// must not pass for convergence, and the refused settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/farray.hpp"
#include "multigrid/level_grid_fixture.hpp"
#include "parallel/field_layout.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "stokes/poisson.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

class PoissonSerial : public testing::Test {
 protected:
  void SetUp() override {
    leveltest::build_grid("cartesian", 16, 1, 8);
    a.allocate(scalar_layout(g));
    rhs.allocate(scalar_layout(g));
  }
  const geominfo& g = grid.gl;
  FArray<double, 4> a, rhs;
  void multi(int maxits = 10) {
    LevelHierarchy levels;
    poisson_multi(a.view(), rhs.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, 1e-6, maxits, 0, false, levels,
                  poisson_smoothing_of_settings(stokes_settings_of_records()));
  }
};

// Zero right-hand side and zero field: solved as it stands. The single-grid
// solve makes no sweep; the multigrid solve one cycle, which finds a zero
// residual (0 rather than the undefined 0/0).
TEST_F(PoissonSerial, ZeroRightHandSide) {
  testing::internal::CaptureStdout();
  poisson_iter_solve(a.view(), rhs.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, 1e-6, 100, 0, false,
                     poisson_smoothing_of_settings(stokes_settings_of_records()));
  const std::string single = testing::internal::GetCapturedStdout();
  EXPECT_EQ(single.find("Poisson iterations:"), std::string::npos) << single;
  testing::internal::CaptureStdout();
  multi();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("    Poisson V-cycle:           1   0.0"), std::string::npos) << out;
  EXPECT_EQ(out.find("    Poisson V-cycle:           2"), std::string::npos) << out;
  for (double v : a) EXPECT_EQ(v, 0.0);
}

TEST_F(PoissonSerial, NotANumberIsAnError) {
  rhs(3, 0, 2, 1) = std::nan("");
  EXPECT_ENDS_RUN(multi(), "ERROR in relax_poisson: residual norm is not finite");
}

TEST_F(PoissonSerial, RefusedSettings) {
  writable(control).compressible = true;
  EXPECT_ENDS_RUN(multi(), "relax_poisson: compressible not implemented yet");
  writable(control).compressible = false;
  writable(control).cylindrical = true;
  FArray<double, 4> res(scalar_layout(g));
  double r;
  EXPECT_ENDS_RUN(res_poisson(a.view(), rhs.view(), res.view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, r, 1, true),
                  "res_poisson:cylindrical not implemented");
  writable(control).cylindrical = false;
}

}  // namespace
}  // namespace orv
