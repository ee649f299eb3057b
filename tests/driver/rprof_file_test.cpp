/*
 * Fills a small box with fields whose layer means and extremes can be worked out by hand, and
 * checks the radial profile text against them column by column. The order is fixed: build() makes
 * the fields and allocates the profiles, calc() fills the profiles, and layer() formats them as a
 * block and parses one line back into numbers. The last test appends such blocks to a file.
 */
#include "driver/rprof_file.hpp"

#include <gtest/gtest.h>

#include "driver_test_grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::make_field;

// comp and fmelt stay unallocated unless a test makes them, which stands for a run without
// composition or melt.
class RadialProfiles : public ::testing::Test {
 protected:
  // The temperature z + 0.25 x varies along x, with x from 0 to 3, so layer z has minimum z, mean
  // z + 0.375 and maximum z + 0.75. The vertical velocity is negative, so its absolute value, z +
  // 1, shows that the sign is dropped.
  void build(int nztot) {
    drvtest::setup_box(4, 2, nztot);
    const geominfo& g = grid.gl;
    temp = make_field(g, 0, 1, [](int, int x, int, int z) { return z + 0.25 * x; });
    rho = make_field(g, 0, 1, [](int, int, int, int) { return 2.0; });
    eta = make_field(g, 0, 1, [](int, int, int, int) { return 10.0; });
    u = make_field(g, 1, 4, [](int c, int, int, int z) { return c == 3 ? -1.0 - z : 0.0; });
    // Six heat budget values for each of nztot + 1 levels, the level running slowest: value j of
    // level iz is at 6 * iz + j.
    enprof.assign(6 * (nztot + 1), 0.0);
    for (int iz = 0; iz <= nztot; ++iz)
      for (int j = 0; j < 6; ++j) enprof[6 * iz + j] = j + 1;
    allocate_radial_profiles(p, nztot);
  }
  // Without an argument the stress view is empty, and the stress column is expected to be zero.
  void calc(FView<const double, 4> stress = {}) {
    const geominfo& g = grid.gl;
    calc_radial_profiles(p, drvtest::scalar_of(temp), u, eta, comp, fmelt, drvtest::scalar_of(rho), stress, {}, {},
                         g);
  }
  // Values of the layer line of level iz (columns counted from 1).
  std::vector<double> layer(int iz) {
    const auto lines = drvtest::lines_of(rprof_block(3, 1.5, p, drvtest::budget_of(enprof)));
    return drvtest::numbers_of(lines.at(iz + 1));
  }
  radial_profiles p;
  FArray<double, 5> temp, rho, eta, u, comp, fmelt;
  std::vector<double> enprof;
};

TEST_F(RadialProfiles, BlockLayout) {
  build(1);
  calc();
  const std::string b = rprof_block(12, 2.5e9, p, drvtest::budget_of(enprof));
  const auto lines = drvtest::lines_of(b);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "*******************step:     12 ; time =   2.5000E+09");
  EXPECT_EQ(lines[0].size(), 53u);
  // 63 columns of 12 characters each.
  EXPECT_EQ(lines[1].size(), 756u);
  EXPECT_EQ(lines[1].substr(0, 24), "  5.0000E-01  3.7500E-01");  // height, then the temperature mean
}

TEST_F(RadialProfiles, ColumnsOfARunWithoutCompositionOrMelt) {
  build(4);
  calc();
  const auto v = layer(2);
  ASSERT_EQ(v.size(), 63u);
  // Centre of layer 2 of 4 in a box of height 1: (2 + 0.5) / 4.
  EXPECT_DOUBLE_EQ(v[0], 0.625);           // height of the cell centre
  EXPECT_DOUBLE_EQ(v[1], 2 + 0.25 * 1.5);  // temperature mean
  EXPECT_DOUBLE_EQ(v[2], 2);               // minimum
  EXPECT_DOUBLE_EQ(v[3], 2.75);            // maximum
  EXPECT_DOUBLE_EQ(v[7], 3);               // |vz| on the faces below the centres of layer 2
  EXPECT_DOUBLE_EQ(v[13], 10);             // geometric mean of the viscosity
  for (int c = 17; c <= 31; ++c) EXPECT_EQ(v[c - 1], 0) << c;  // strain rate, stress, vorticity, divergence
  // Column 32 holds budget value 1 and column 36 value 5, hence c - 31.
  for (int c = 32; c <= 36; ++c) EXPECT_EQ(v[c - 1], c - 31) << c;  // heat budget values 1 to 5
  for (int c : {37, 38, 39, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60})
    EXPECT_EQ(v[c - 1], 0) << c;
  for (int c = 40; c <= 42; ++c) EXPECT_DOUBLE_EQ(v[c - 1], 2) << c;  // density
}

TEST_F(RadialProfiles, CompositionMeltAndStressColumns) {
  build(2);
  writable(control).tracers = true;
  writable(control).melting = true;
  writable(tracerstuff).basalt_harzburgite = true;
  writable(contstuff).cont_crust = true;  // without continental_crust its column stays zero
  writable(comppars).ncompfields = 2;
  writable(comppars).c_basalt = 2;
  // Field 1 is 1.0 everywhere, so a continental crust column that read it would show 1 and not the
  // expected 0. Basalt is field 2, with 0.25.
  writable(comppars).c_ccrust = 1;
  comp = make_field(grid.gl, 0, 2, [](int c, int, int, int) { return c == 2 ? 0.25 : 1.0; });
  writable(meltstuff).nmeltfields = 2;
  fmelt = make_field(grid.gl, 0, 2, [](int c, int, int, int) { return 0.1 * c; });
  const auto stress = make_field(grid.gl, 0, 1, [](int, int, int, int) { return 100.0; });
  calc(drvtest::scalar_of(stress));
  const auto v = layer(1);
  EXPECT_DOUBLE_EQ(v[36], 0.25);  // basalt
  EXPECT_EQ(v[48], 0);            // continental crust
  // 0.1 + 0.2 is not exactly 0.3 in binary, hence the tolerance.
  EXPECT_NEAR(v[51], 0.3, 1e-15);  // melt: fields 1 and 2 summed
  EXPECT_DOUBLE_EQ(v[19], 100);    // stress
  EXPECT_EQ(v[16], 0);             // strain rate not computed
}

// The file starts with one blank line and each append adds a heading and one layer line: 1 + 2 * 2
// = 5 lines. A missing file ends the run and is not created silently.
TEST_F(RadialProfiles, AppendNeedsTheFile) {
  build(1);
  drvtest::ScratchDir dir;
  const std::string name = dir.file("r_rprof.dat");
  drvtest::write_file(name, "\n");
  append_rprof_block(name, 0, 0, p, drvtest::budget_of(enprof));
  append_rprof_block(name, 1, 1, p, drvtest::budget_of(enprof));
  EXPECT_EQ(drvtest::lines_of(drvtest::read_file(name)).size(), 5u);
  writable(control).me0 = false;  // other processes write nothing
  append_rprof_block(name, 2, 2, p, drvtest::budget_of(enprof));
  EXPECT_EQ(drvtest::lines_of(drvtest::read_file(name)).size(), 5u);
  // Needed for the next check, as a process without me0 writes nothing.
  writable(control).me0 = true;
  EXPECT_EXIT(append_rprof_block(dir.file("none"), 0, 0, p, drvtest::budget_of(enprof)), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace orv
