// The temperature-continent correlation as the frame output runs it: the
// mask from the Archean field of the composition, the bands from the
// continents group.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "driver/driver_test_grid.hpp"
#include "driver/frame_output.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

TEST(FrameAnalyses, CorrelationOfAYzFrame) {
  drvtest::setup_box(1, 16, 16);
  ASSERT_TRUE(control.twod_yz);
  const geominfo& g = grid.gl;
  const int n = 3;
  writable(contstuff).fourier_coeff = true;
  writable(contstuff).n_harmonics = n;
  writable(comppars).ncompfields = 1;
  writable(comppars).c_archean = 1;
  const double width = grid.domain_width(2);
  auto wave = [&](int y) { return std::cos(2 * std::numbers::pi * (y + 0.5) * grid.dy / width); };
  FieldArrays f;
  f.temp.allocate(scalar_layout(g));
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) f.temp(ix, iy, iz, 1) = wave(g.iy0 + iy);
  // Continents where the wave is positive: half the domain.
  f.comp = drvtest::make_field(g, 0, 1, [&](int, int, int y, int) { return wave(y) > 0 ? 0.9 : 0.1; });
  f.comp_corr.allocate(scalar_layout(g));
  for (FArray<double, 1>* a : {&f.coeff_a_temp, &f.coeff_b_temp, &f.coeff_a_comp, &f.coeff_b_comp, &f.correlation_tc})
    a->allocate(Range{0, n});

  writable(contstuff).z_temp(1, 1) = 0.3;
  writable(contstuff).z_temp(2, 1) = 0.1;
  writable(contstuff).z_comp(1, 1) = 0.07;
  writable(contstuff).z_comp(2, 1) = 0.0;
  correlation_of_frame(f);
  EXPECT_NEAR(f.coeff_a_temp(1), 1.0, 1e-12);
  EXPECT_NEAR(f.coeff_b_temp(1), 0.0, 1e-12);
  // The square wave of the mask: its first cosine coefficient near 2/pi,
  // no sine part, and the product with the temperature's.
  EXPECT_NEAR(f.coeff_a_comp(1), 2 / std::numbers::pi, 0.01);
  EXPECT_NEAR(f.coeff_b_comp(1), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(f.correlation_tc(1), f.coeff_a_temp(1) * f.coeff_a_comp(1) + f.coeff_b_temp(1) * f.coeff_b_comp(1));
  EXPECT_EQ(f.comp_corr(0, 3, 15, 1), 1.0);
  EXPECT_EQ(f.comp_corr(0, 5, 15, 1), 0.0);

  // The default continent band (down to 0.0173) holds none of 16 layers.
  writable(contstuff).z_comp(1, 1) = 0.0173;
  correlation_of_frame(f);
  EXPECT_TRUE(std::isnan(f.coeff_a_comp(1)) && std::isnan(f.correlation_tc(1)));
  EXPECT_NEAR(f.coeff_a_temp(1), 1.0, 1e-12);
  drvtest::reset_records();
}

}  // namespace
}  // namespace orv
