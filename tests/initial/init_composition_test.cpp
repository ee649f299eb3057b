// Initial composition: each keyword's value at a few cells against its
// formula, clipping to 0..1, the neutrally buoyant continents, the mass
// mean, and the start-up refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "initial/init_composition.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/init.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "material/solidus.hpp"

namespace orv {
namespace {

using F4 = FArray<double, 4>;

// One keyword with its settings and expected field. An empty set keeps the defaults of the test
// body, and want gives the formula before clipping, because the test clips it to 0..1 itself.
struct Case {
  const char* mode;
  std::function<void()> set;
  std::function<double(double x, double y, double z, double dz)> want;
};

class InitComp : public ::testing::TestWithParam<Case> {};

// Builds a 2 x 1 box of 8 x 4 x 8 cells, runs one keyword and compares the interior cells with the
// formula; ghost cells are not compared.
TEST_P(InitComp, Values) {
  const Case& c = GetParam();
  gridtest::reset();
  writable(grid).shape = "cartesian";
  writable(grid).nxtot = 8;
  writable(grid).nytot = 4;
  writable(grid).nztot = 8;
  writable(grid).aspect_ratio(1) = 2;
  writable(grid).aspect_ratio(2) = 1;
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  gridtest::build();
  writable(comppars).imode_comp = c.mode;
  writable(comppars).amp_comp = 0;
  writable(comppars).zcomp = 0.5;
  writable(comppars).dzcomp = 0.1;
  // Runs after the defaults so that a case can override them, and before the start-up check so
  // that the check sees the final settings.
  if (c.set) c.set();
  ASSERT_EQ(initial_composition_problem().text, "");
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  F4 comp(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb});
  // Copying comp gives both arrays its bounds; their contents are filled in next.
  F4 temp = comp, dens = comp;
  temp.fill(0.7);
  // With a density of 1 everywhere the mass mean equals the volume mean, which is what the sums
  // below compute.
  dens.fill(1.0);
  testing::internal::CaptureStdout();
  double erupta = 2.5;
  init_comp(comp, temp, dens, nx, ny, nz, nb, 0.4, erupta);
  EXPECT_EQ(erupta, 2.5);  // only a frame brings an erupted total
  testing::internal::GetCapturedStdout();
  double sum = 0, vol = 0;
  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        const double x = 2.0 * (ix + 0.5) / 8, y = 1.0 * (iy + 0.5) / 4, z = grid.zg(1, iz);
        // The first index of zg selects faces with 0 and centres with 1, so this is the cell's own
        // height, the length over which the layered cases smooth their step.
        const double dz = grid.zg(0, iz + 1) - grid.zg(0, iz);
        // Turns the 1.5 of the "constant" case into 1.
        const double want = std::min(std::max(c.want(x, y, z, dz), 0.0), 1.0);
        EXPECT_NEAR(comp(ix, iy, iz, 1), want, 1e-14) << c.mode << " " << ix << "," << iy << "," << iz;
        if (std::string(c.mode) == "continentsNB") {
          // The continents are also made colder, by 0.4 per unit of composition and not below
          // zero: 0.7 becomes 0.3 inside a continent and stays 0.7 outside.
          EXPECT_NEAR(temp(ix, iy, iz, 1), std::max(0.7 - 0.4 * want, 0.0), 1e-14);
        }
        sum += want * grid.gl.dvol(ix, iy, iz);
        vol += grid.gl.dvol(ix, iy, iz);
      }
  // The sums cover the cells of one block on this process, so they give the mean only while that
  // is the whole grid.
  EXPECT_NEAR(comppars.basalt_mean, sum / vol, 1e-12);
}

// The sign of zcomp picks the side of the layer: 0.5 fills the part above, -0.3 the part below
// 0.3. For "thinlayer" dzcomp is the full thickness, so 0.3 around 0.5 gives 0.35 to 0.65, while
// for "sphere" it is the radius around the point (0, 0, 0.5). The "stratified" field rises
// linearly from 0 at zcomp to 1 at the top, so z = 0.625 gives 0.5.
const Case cases[] = {
    {"constant", [] { writable(comppars).amp_comp = 1.5; }, [](double, double, double, double) { return 1.5; }},
    {"layered", nullptr, [](double, double, double z, double dz) { return 0.5 * (std::tanh((z - 0.5) / dz) + 1); }},
    {"layered", [] { writable(comppars).zcomp = -0.3; },
     [](double, double, double z, double dz) { return 1 - 0.5 * (std::tanh((z - 0.3) / dz) + 1); }},
    {"thinlayer", [] { writable(comppars).dzcomp = 0.3; },
     [](double, double, double z, double) { return (0.35 < z && z < 0.65) ? 1.0 : 0.0; }},
    {"sphere", [] { writable(comppars).dzcomp = 0.6; },
     [](double x, double y, double z, double) { return std::sqrt(x * x + (z - 0.5) * (z - 0.5) + y * y) <= 0.6 ? 1.0 : 0.0; }},
    {"stratified", [] { writable(comppars).zcomp = 0.25; },
     [](double, double, double z, double) { return std::max((z - 0.25) / 0.75, 0.0); }},
    {"continentsNB",
     [] {
       writable(contstuff).ncont = 1;
       writable(contstuff).cont_startpos(1, 1) = 1.0;
       writable(contstuff).cont_startpos(2, 1) = 0.5;
       writable(contstuff).cont_radius(1) = 0.4;
     },
     [](double x, double y, double z, double) {
       // A cylinder from zcomp upwards. Cell centres are 0.25 apart in x and y, so a column offset
       // by 0.375 and 0.125 lies at distance 0.395 and is just inside, while one offset by 0.375
       // in both lies at 0.53 and is outside.
       return (z >= 0.5 && std::hypot(x - 1.0, y - 0.5) < 0.4) ? 1.0 : 0.0;
     }},
};

INSTANTIATE_TEST_SUITE_P(Keywords, InitComp, ::testing::ValuesIn(cases));

// The check needs only the settings, no grid. The settings carry over from one step to the next,
// so zcomp is still 0 when "random" is accepted: that value is refused for "layered" but not for
// every mode.
TEST(InitCompCheck, Refusals) {
  writable(comppars).imode_comp = "layered";
  writable(comppars).zcomp = 0;
  EXPECT_NE(initial_composition_problem().text.find("zcomp = 0"), std::string::npos);
  writable(comppars).imode_comp = "blobs";
  EXPECT_EQ(initial_composition_problem().text, "Comp init mode not recognised");
  EXPECT_EQ(initial_composition_problem().kind, Fault::Kind::unknown_keyword);
  writable(comppars).imode_comp = "residuum";
  EXPECT_NE(initial_composition_problem().text.find("needs latent_dtmelt"), std::string::npos);
  writable(comppars).imode_comp = "random";
  EXPECT_EQ(initial_composition_problem().text, "");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Initial melt on a box whose temperature is the solidus in the left half
// of the cells and the solidus plus 1 elsewhere; amp_t = 0.5 makes the band.
class InitMelt : public ::testing::Test {
 protected:
  // The temperature is set in the interior only, so its ghost cells hold nothing meaningful.
  void SetUp() override {
    gridtest::reset();
    writable(grid).shape = "cartesian";
    writable(grid).nxtot = 8;
    writable(grid).nytot = 1;
    writable(grid).nztot = 4;
    writable(grid).aspect_ratio(1) = 2;
    writable(bcs).x_bc = writable(bcs).y_bc = "rr";
    gridtest::build();
    // Half of the 1 degree step between the two halves: cells at the solidus fall inside the band
    // and the hotter ones outside.
    writable(init).amp_t = 0.5;
    nx = grid.gl.nxpn, nz = grid.gl.nzpn;
    for (F4* a : {&fm, &comp, &temp}) a->allocate(Range{-1, nx}, Range{-1, 1}, Range{-1, nz}, Range{1, 1});
    comp.fill(0.6);
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) temp(ix, 0, iz, 1) = ts(iz) + (ix < nx / 2 ? 0.0 : 1.0);
  }
  // The solidus takes a depth, so the height of the cell centre is subtracted from the domain
  // depth.
  double ts(int iz) const { return tsolidus(grid.domain_depth - grid.zg(1, iz)); }
  void run(const std::string& mode, double amp) {
    testing::internal::CaptureStdout();
    // Set anew for each run, so that a later 0 or 2.5 shows whether init_melt cleared the total or
    // left it alone.
    erupta = 2.5;
    init_melt(fm, comp, temp, nx, 1, nz, 1, mode, amp, erupta);
    out = testing::internal::GetCapturedStdout();
  }
  F4 fm, comp, temp;
  int nx = 0, nz = 0;
  double erupta = 0;
  std::string out;
};

// The runs share their arrays, so their order matters. "3Dblob" changes the composition, and
// "solidus" has to come last because it removes the hot half that the other modes need as their
// outside.
TEST_F(InitMelt, ModesInTheBandAndOutside) {
  run("magma ocean", 0.1);
  EXPECT_NE(out.find("   melt: magma ocean"), std::string::npos) << out;
  EXPECT_EQ(erupta, 0.0);  // melt on the grid starts a fresh budget
  // Melt is complete inside the band; the amplitude of 0.1 plays no part in this mode.
  for (int ix = 0; ix < nx; ++ix) EXPECT_EQ(fm(ix, 0, 1, 1), ix < nx / 2 ? 1.0 : 0.0);

  run("preexisting", 0.1);
  // Cell 1 has its centre at 1.5 of 8 cells across the box. The exponential adds a small excess at
  // the left that fades to the right, giving about 0.10015 here.
  EXPECT_DOUBLE_EQ(fm(1, 0, 2, 1), (0.01 * std::exp(-10 * 1.5 / 8) + 1) * 0.1);
  EXPECT_EQ(fm(6, 0, 2, 1), 0.0);

  run("3Dblob", 0.1);  // melt taken out of the composition
  for (int ix = 0; ix < nx; ++ix) {
    EXPECT_NEAR(fm(ix, 0, 0, 1) + comp(ix, 0, 0, 1), 0.6, 1e-15);
    EXPECT_LE(fm(ix, 0, 0, 1), 0.1);
  }
  // Without this a run that made no melt at all would pass the two checks above.
  EXPECT_GT(fm(0, 0, 0, 1), 0.0);

  // "solidus": hotter cells clipped to the solidus, no melt anywhere.
  run("solidus", 0.1);
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      EXPECT_EQ(fm(ix, 0, iz, 1), 0.0);
      EXPECT_DOUBLE_EQ(temp(ix, 0, iz, 1), ts(iz));
    }
}

TEST_F(InitMelt, WithTracersNothingHappens) {
  writable(control).tracers = true;
  // A value no mode produces, so any write to the melt field would show.
  fm.fill(9.0);
  run("magma ocean", 0.1);
  EXPECT_EQ(fm(0, 0, 0, 1), 9.0);
  EXPECT_EQ(erupta, 2.5);
  EXPECT_EQ(out, "");
}

TEST(InitMeltCheck, UnknownModeRefusedAtStartup) {
  writable(meltstuff).imode_melt = "whatever";
  EXPECT_EQ(initial_melt_problem(), "f init mode not recognised");
  // Letters after "3Dblob" do not matter to the check, so a longer word is accepted too.
  writable(meltstuff).imode_melt = "3Dblobby";
  EXPECT_EQ(initial_melt_problem(), "");
}

}  // namespace
}  // namespace orv
