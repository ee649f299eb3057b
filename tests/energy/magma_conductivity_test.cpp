// Limiting of the magma share of the z-face conductivity: a share above the
// harmonic mean of the shares above it is cut to that mean, raised to the
// interior floor and held under the surface's radiative cap; the totals
// change with the shares and the x-face shares follow the z-faces around.
#include <gtest/gtest.h>

#include <cmath>

#include "energy/magma_conductivity.hpp"
#include "energy_fixture.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(MagmaConductivity, InteriorLimit) {
  energytest::build({4, 1, 4});
  writable(meltstuff).magma_tcond_max = 1e10;
  ::testsupport::walls().tsurf.allocate(layer_layout(grid.gl));
  ::testsupport::walls().tsurf.fill(2000);
  writable(bcs).tsurf_eqm = 0;
  writable(bcs).atmosphere_heatloss_factor = 1;
  writable(grid).domain_depth = 3e6;
  const double cap = 5.670366816083269e-8 * std::pow(2000.0, 4) * 3e6 / 30;
  const struct {
    double bottom, above, expected;
  } cases[] = {{1e9, 1e6, 1e8}, {1e13, 1e12, cap}, {1e6, 1e9, 1e6}};
  for (const auto& c : cases) {
    FArray<double, 5> k(multi_layout(grid.gl, 6));
    for (int iz = -1; iz <= 4; ++iz)
      for (int iy = -1; iy <= 1; ++iy)
        for (int ix = -1; ix <= 4; ++ix)
          for (int d = 1; d <= 3; ++d) {
            const double share = iz == 0 ? c.bottom : c.above;
            k(ix, iy, iz, 1, d + 3) = share;
            k(ix, iy, iz, 1, d) = 3 + share;
          }
    limit_interior_tcond_magma(k, 4, 1, 4, 1, ::testsupport::walls());
    EXPECT_NEAR(k(1, 0, 0, 1, 6), c.expected, 1e-12 * c.expected) << c.bottom;
    EXPECT_NEAR(k(1, 0, 0, 1, 3), 3 + c.expected, 1e-12 * c.expected) << c.bottom;
    EXPECT_DOUBLE_EQ(k(1, 0, 1, 1, 6), c.above) << c.bottom;
    const double x_share = (2 * c.expected + 2 * c.above) / 4;
    EXPECT_NEAR(k(2, 0, 0, 1, 4), x_share, 1e-12 * x_share) << c.bottom;
    EXPECT_NEAR(k(2, 0, 0, 1, 1), 3 + x_share, 1e-6 * x_share) << c.bottom;
  }
  ::testsupport::walls().tsurf.deallocate();
  writable(grid).domain_depth = 1;
}

}  // namespace
}  // namespace orv
