// Velocity at a point: both rules return a uniform or a linear field
// exactly, clamp points outside the sub-block, and use the last face at the
// sub-block's upper x face.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "energy/energy_fixture.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

// u = (1 + 2x + 0.5z, -1, 3 - z) on every face of a 3-D box (ghosts included).
void linear_flow(FArray<double, 5>& u) {
  const geominfo& g = grid.gl;
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        const double xf = (g.ix0 + i) * grid.dx, xc = xf + 0.5 * grid.dx;
        const double zc = grid.zl(1, std::min(k, g.nzpn)), zw = grid.zl(0, k);
        u(i, j, k, 1, 1) = 1 + 2 * xf + 0.5 * zc;
        u(i, j, k, 1, 2) = -1;
        u(i, j, k, 1, 3) = 3 - zw + 0 * xc;
      }
}

TEST(VelocityAtPoint, LinearFieldsAndClamping) {
  energytest::build({4, 4, 4});
  energytest::Fields f;
  linear_flow(f.u);
  const geominfo& g = grid.gl;
  for (const bool second : {false, true}) {
    writable(tracerstuff).tracers_interp2ord = second;
    const double pts[][3] = {{0.3, 0.4, 0.55}, {0.91, 0.2, 0.1}, {0.5, 0.5, 0.5}, {0.05, 0.95, 0.8}};
    for (const auto& p : pts) {
      std::array<double, 3> vi{};
      v_i(p[0], p[1], p[2], 1, f.u, f.nx, f.ny, f.nz, f.nb, vi);
      EXPECT_NEAR(vi[0], 1 + 2 * p[0] + 0.5 * p[2], 1e-13) << second;
      EXPECT_NEAR(vi[1], -1, 1e-13) << second;
      EXPECT_NEAR(vi[2], 3 - p[2], 1e-13) << second;
    }
    // Beyond the sub-block: the velocity of the clamped point.
    std::array<double, 3> out{}, in{};
    v_i(g.x0 + 5.0, 0.4, 0.5, 1, f.u, f.nx, f.ny, f.nz, f.nb, out);
    v_i(g.x0 + g.nxpn * grid.dx, 0.4, 0.5, 1, f.u, f.nx, f.ny, f.nz, f.nb, in);
    EXPECT_EQ(out, in);
    EXPECT_NEAR(in[0], 1 + 2 * (g.x0 + g.nxpn * grid.dx) + 0.25, 1e-13);
  }
  writable(tracerstuff).tracers_interp2ord = false;
}

}  // namespace
}  // namespace orv
