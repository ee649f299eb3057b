// Column displacement under eruption and intrusion on one process: the
// faces of a Cartesian column that loses melt, the intrusion layer and the
// uplift above it, the eruption deposit, and the intrusion heating.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "material/property_lookups.hpp"
#include "melting/column_displacement.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/utilities.hpp"
#include "support/death_test_output.hpp"
#include "support/refstate_setup.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

struct Column {
  FArray<double, 5> dv, uz;
  FArray<double, 4> rho;
  FArray<double, 3> intruda, crthick;
  Column() {
    refstatetest::build(false, 6);
    const geominfo& g = grid.gl;
    writable(control).quiet = true;
    writable(meltstuff).eruption = true;
    dv.allocate(displacement_layout(g));
    uz.allocate(displacement_layout(g));
    rho.allocate(scalar_layout(g));
    intruda.allocate(Range{0, g.nxpn - 1}, Range{0, g.nypn - 1}, Range{1, g.nbpn});
    crthick.allocate(layer_layout(g));
    dv.fill(0.0);
    intruda.fill(0.0);
    crthick.fill(0.2);
    for (int ix = -1; ix <= g.nxpn; ++ix)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int iz = -1; iz <= g.nzpn; ++iz) rho(ix, iy, iz, 1) = 3.0 - 0.1 * iz;
  }
  IntrusionLayer run() {
    return calc_vertical_displacement_eruption_intrusion(rho.view(), intruda.view(), crthick.view(), dv.view(),
                                                         uz.view(), grid.gl);
  }
};

TEST(ColumnDisplacement, CartesianColumnLosingMelt) {
  Column col;
  const geominfo& g = grid.gl;
  const std::vector<double> lost = {0.0, 0.02, 0.05, 0.0, 0.01, 0.0};
  for (int iz = 0; iz < 6; ++iz) col.dv(1, 2, 0, iz, 1) = lost[iz];
  const IntrusionLayer L = col.run();
  // Mass through each face: the flux through the face below minus the mass
  // the cell loses, face densities the means of the neighbouring cells.
  double u = 0;
  EXPECT_EQ(col.uz(1, 2, 0, 0, 1), 0.0);
  for (int iz = 0; iz < 6; ++iz) {
    const double h = g.z(0, iz + 1) - g.z(0, iz);
    const double r = col.rho(2, 0, iz, 1);
    u = (0.5 * (col.rho(2, 0, iz - 1, 1) + r) * u - r * lost[iz] * h) / (0.5 * (col.rho(2, 0, iz + 1, 1) + r));
    EXPECT_NEAR(col.uz(1, 2, 0, iz + 1, 1), u, 1e-15) << "face " << iz + 1;
    EXPECT_EQ(col.uz(2, 2, 0, iz + 1, 1), 0.0);
    EXPECT_EQ(col.uz(1, 1, 0, iz + 1, 1), 0.0);  // other columns do not move
  }
  EXPECT_LT(u, 0.0);
  EXPECT_NEAR(L.edmax(2, 0, 1), -u, 1e-15);  // the surface sinks; lava fills it
  EXPECT_EQ(L.edmin(2, 0, 1), 0.0);
  EXPECT_EQ(L.zhint(2, 0, 1), grid.domain_depth);  // intrusion off: no layer
  EXPECT_EQ(L.zlint(2, 0, 1), grid.domain_depth);
  writable(meltstuff).eruption = false;
  EXPECT_EQ(col.run().edmax(2, 0, 1), 0.0);
}

TEST(ColumnDisplacement, IntrusionLayerLiftsTheRockAbove) {
  struct Case {
    const char* position;
    double depth;  // depth of the layer's top
  };
  for (const Case& k : {Case{"surface", 0.0}, Case{"base_crust", 0.2}, Case{"mid_crust", 0.1},
                        Case{"d_intrude", 0.2}}) {
    Column col;
    const geominfo& g = grid.gl;
    writable(meltstuff).intrusion = true;
    writable(meltstuff).intrude_position = k.position;
    writable(meltstuff).d_intrude = 0.5;  // deeper than the crust: the layer sits at its base
    const int iz_top = iclosest(1 - k.depth, grid.nztot, &grid.zg(1, 0), 2);
    col.intruda(1, 0, 1) = 0.05 * col.rho(1, 0, iz_top, 1) * g.darea(1, 0);
    const IntrusionLayer L = col.run();
    const double zhi = 1 - k.depth, zli = zhi - 0.05;
    EXPECT_NEAR(L.zhint(1, 0, 1), zhi, 1e-15) << k.position;
    EXPECT_NEAR(L.zlint(1, 0, 1), zli, 1e-15) << k.position;
    double covered = 0, u = 0;
    for (int iz = 0; iz < 6; ++iz) {
      const double lo = g.z(0, iz), hi = g.z(0, iz + 1);
      const double share = std::max(0.0, std::min(hi, zhi) - std::max(lo, zli)) / (hi - lo);
      EXPECT_NEAR(col.dv(2, 1, 0, iz, 1), -share, 1e-14) << k.position << " level " << iz;
      covered += share * (hi - lo);
      const double r = col.rho(1, 0, iz, 1);
      u = (0.5 * (col.rho(1, 0, iz - 1, 1) + r) * u + r * share * (hi - lo)) / (0.5 * (col.rho(1, 0, iz + 1, 1) + r));
      EXPECT_NEAR(col.uz(2, 1, 0, iz + 1, 1), u, 1e-14) << k.position << " face " << iz + 1;
    }
    EXPECT_NEAR(covered, 0.05, 1e-14) << k.position;
    EXPECT_GT(u, 0.0);
    EXPECT_EQ(col.dv(2, 2, 0, 3, 1), 0.0);  // a column without intruded mass
  }
}

TEST(ColumnDisplacementDeathTest, UnknownIntrusionPosition) {
  Column col;
  writable(meltstuff).intrusion = true;
  writable(meltstuff).intrude_position = "mantle";
  col.intruda(0, 0, 1) = 1e-3;
  EXPECT_ENDS_RUN(col.run(), "ERROR: unknown intrude_mode");
}

// Rock sinking by `cells` cell heights at every face above the bottom of a
// 4-level column, without the adiabatic term: each sub-step moves the
// temperature of the cell above into each cell by the sub-step's share, the
// surface temperature entering from the top.
TEST(CompactTfield, UpwindSubSteps) {
  for (double cells : {0.0, 0.5, 1.0, 2.5}) {
    refstatetest::build(false, 4);
    const geominfo& g = grid.gl;
    writable(control).quiet = false;
    writable(refstat).di0 = 0;
    writable(comppars).ncompfields = 1;
    writable(meltstuff).nmeltfields = 1;
    ::testsupport::walls().tsurf.deallocate();
    ::testsupport::walls().tsurf.allocate(layer_layout(g));
    ::testsupport::walls().tsurf.fill(0.1);
    FArray<double, 4> t(scalar_layout(g));
    FArray<double, 5> c(multi_layout(g, 1)), f(multi_layout(g, 1)), uz(displacement_layout(g));
    c.fill(1.0);
    f.fill(0.0);
    uz.fill(0.0);
    for (int ix = -1; ix <= g.nxpn; ++ix)
      for (int iz = -1; iz <= 4; ++iz) {
        t(ix, 0, iz, 1) = 1.0 - 0.2 * iz;
        if (iz >= 1 && ix == 2) uz(1, ix, 0, iz, 1) = -cells * (g.z(0, iz) - g.z(0, iz - 1));
      }
    std::vector<double> want(5);
    for (int iz = 0; iz < 4; ++iz) want[iz] = t(2, 0, iz, 1);
    want[4] = 0.1;
    const int steps = static_cast<int>(cells) + 1;
    for (int s = 0; s < steps; ++s)
      for (int iz = 0; iz < 4; ++iz) want[iz] -= cells / steps * (want[iz] - want[iz + 1]);
    testing::internal::CaptureStdout();
    compact_tfield(t.view(), c.view(), f.view(), uz.view(), g, ::testsupport::walls());
    const std::string out = testing::internal::GetCapturedStdout();
    for (int iz = 0; iz < 4; ++iz) {
      EXPECT_NEAR(t(2, 0, iz, 1), want[iz], 1e-14) << cells << " level " << iz;
      EXPECT_NEAR(t(1, 0, iz, 1), 1.0 - 0.2 * iz, 1e-15) << cells;  // a column that does not move
    }
    EXPECT_EQ(t(1, 0, 4, 1), 0.1);
    EXPECT_EQ(out.find("WARNING") != std::string::npos, cells > 1) << cells;
    EXPECT_EQ(out.find("  - taking") != std::string::npos, steps > 1) << cells;
    ::testsupport::walls().tsurf.deallocate();
  }
}

TEST(IntrudeTfield, MixesTheMeltTemperatureByCoveredShare) {
  refstatetest::build(false, 4);
  const geominfo& g = grid.gl;
  FArray<double, 4> t(scalar_layout(g));
  FArray<double, 3> zl(Range{0, g.nxpn - 1}, Range{0, g.nypn - 1}, Range{1, g.nbpn});
  FArray<double, 3> zh(zl.bounds()), tin(zl.bounds());
  t.fill(0.4);
  zl.fill(1.0);
  zh.fill(1.0);
  tin.fill(0.0);
  // Column 1: a layer covering half of level 2 and all of level 3, its
  // bottom at a wall of level 1 (touching only).
  zl(1, 0, 1) = g.z(0, 2) + 0.5 * (g.z(0, 3) - g.z(0, 2));
  zh(1, 0, 1) = g.z(0, 4);
  tin(1, 0, 1) = 0.8;
  intrude_tfield(t.view(), zl.view(), zh.view(), tin.view(), g);
  auto hot = [&](int iz) { return 0.8 * ftref_ref(iz + g.iz0, 1) / refstat.tref_surf; };
  EXPECT_EQ(t(1, 0, 1, 1), 0.4);
  EXPECT_NEAR(t(1, 0, 2, 1), 0.5 * hot(2) + 0.5 * 0.4, 1e-14);
  EXPECT_NEAR(t(1, 0, 3, 1), hot(3), 1e-14);
  EXPECT_EQ(t(0, 0, 3, 1), 0.4);
  writable(tracerstuff).tracers_temperature = true;
  t(1, 0, 3, 1) = 0.4;
  intrude_tfield(t.view(), zl.view(), zh.view(), tin.view(), g);
  EXPECT_EQ(t(1, 0, 3, 1), 0.4);
  writable(tracerstuff).tracers_temperature = false;
}

}  // namespace
}  // namespace orv
