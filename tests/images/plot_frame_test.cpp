// The image driver: which images a frame writes for which switches, the
// palettes built once, the temperature-change image, the tracer image, and
// the switches that this build refuses at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "image_test_support.hpp"
#include "images/plot_frame.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/refstate_setup.hpp"
#include "support/wall_values_setup.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

TEST(Log10Check, Values) {
  EXPECT_DOUBLE_EQ(log10check(1000), 3);
  EXPECT_DOUBLE_EQ(log10check(-100), 2);
  EXPECT_EQ(log10check(0), 0);
  EXPECT_TRUE(std::isnan(log10check(std::numeric_limits<double>::quiet_NaN())));
}

class PlotFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    imgtest::build({"cartesian", 16, 1, 4, 4.0, 1.0});
    ::testsupport::walls_from_settings();
    writable(plotpars).dots = false;
    temp = imgtest::scalar_field([](int x, int, int z) { return 0.1 * x + z; });
    v = imgtest::vp_field([](int c, int x, int, int z) { return c == 4 ? 1.0 * x * z : 0.0; });
    tcond = FArray<double, 5>(multi_layout(grid.gl, 3));
    tcond.fill(2.0);
    fr.temp = temp;
    fr.u = v;
    fr.tcond = tcond;
    fr.rho = temp;
    fr.walls = &::testsupport::walls();
  }
  // Runs plot_frame for frame inum; returns what process 0 printed.
  std::string frame(int inum) {
    testing::internal::CaptureStdout();
    plot_frame(st, fr, dir.file("image"), inum, 0, 0, 0, 0);
    return testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  // Palette entries of an image written by this test.
  std::vector<int> entries(const std::string& name) const {
    const imgtest::Decoded d = imgtest::decode_png(dir.file(name));
    std::vector<int> e;
    for (int r = 0; r < d.height; ++r)
      for (int c = 0; c < d.width; ++c) e.push_back(imgtest::entry_of(st.pal[0], d.at(c, r)));
    return e;
  }
  ::testsupport::ScratchDir dir{"orvane_plot_frame"};
  FArray<double, 4> temp;
  FArray<double, 5> v, tcond;
  FrameFields fr;
  ImageState st;
};

TEST_F(PlotFrame, DefaultsWriteNothingButLoadThePalettesOnce) {
  EXPECT_EQ(frame(0), "     - loading rgb palettes     #1: jet     #2: jet     #3: jet\n");
  EXPECT_EQ(frame(1), "");
  EXPECT_TRUE(files().empty());
}

TEST_F(PlotFrame, TemperatureAndItsChange) {
  writable(plotpars).t_plot = writable(plotpars).dt_plot = true;
  frame(0);
  EXPECT_EQ(files(), (std::vector<std::string>{"image_T00000.png", "image_dT00000.png"}));
  // The first change image is zero everywhere: the middle colour.
  for (int e : entries("image_dT00000.png")) ASSERT_EQ(e, 127);
  // The next frame shows the change since the last one.
  for (double& t : temp) t += 0.5;
  frame(1);
  for (int e : entries("image_dT00001.png")) ASSERT_EQ(e, 2);  // a constant positive change
  const std::vector<int> t1 = entries("image_T00001.png");
  EXPECT_EQ(*std::min_element(t1.begin(), t1.end()), 2);
  EXPECT_EQ(*std::max_element(t1.begin(), t1.end()), 252);
  // With a fixed range from the boundary temperatures, values above it saturate.
  writable(plotpars).auto_t_scale = false;
  writable(plotpars).dt_plot = false;
  ::testsupport::walls().topt_val = 0;
  ::testsupport::walls().bott_val = 0.1;
  frame(2);
  const std::vector<int> t2 = entries("image_T00002.png");
  EXPECT_GT(std::count(t2.begin(), t2.end(), 252), static_cast<long>(t2.size()) * 9 / 10);
}

TEST_F(PlotFrame, WhichImagesForWhichSwitches) {
  writable(plotpars).p_plot = writable(plotpars).pd_plot = writable(plotpars).tcond_plot = writable(plotpars).rho_plot = writable(plotpars).g_plot = true;
  writable(plotpars).eta_plot = writable(plotpars).rhs_plot = writable(plotpars).lyap_plot = true;
  FArray<double, 5> eta(multi_layout(grid.gl, 1));
  eta.fill(1.0);
  fr.eta = eta;
  fr.rhs = v;
  frame(3);
  // No "_pd" without total_pressure, no "_ky" in a 2-D x-z run, no image for g_plot.
  EXPECT_EQ(files(), (std::vector<std::string>{"image_eta00003.png", "image_kx00003.png", "image_kz00003.png",
                                               "image_ly00003.png", "image_p00003.png", "image_rho00003.png", "image_rhs00003.png"}));
  // The viscosity is shown as its logarithm: 0 everywhere, the middle of the widened range.
  for (int e : entries("image_eta00003.png")) ASSERT_EQ(e, 127);
  // No viscosity image when the viscosity is constant.
  writable(viscostuff).const_eta = true;
  frame(5);
  EXPECT_FALSE(std::filesystem::exists(dir.file("image_eta00005.png")));
  writable(viscostuff).const_eta = false;
  writable(control).total_pressure = true;
  frame(4);
  EXPECT_TRUE(std::filesystem::exists(dir.file("image_pd00004.png")));
}

TEST_F(PlotFrame, TracerDotsOverTheFixedRange) {
  writable(tracerstuff).ntracervar = 3;
  TracerStore ts;
  allocate_tracer_store(ts, 2);
  const double at[2][3] = {{1.0, 0, 0.5}, {3.0, 0, 0.25}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) ts.tra(k + 1, i + 1, 1) = at[i][k];
  ts.ntrl(1) = 2;
  fr.tracers = &ts;
  writable(plotpars).tra_plot = true;
  frame(0);  // no image without tracers
  EXPECT_TRUE(files().empty());
  writable(control).tracers = true;
  frame(1);
  writable(control).tracers = false;
  ASSERT_EQ(files(), (std::vector<std::string>{"image_tra00001.png"}));
  // 892 x 223 pixels; the dots at column x*892/4, row (1-z)*223 are the
  // only background pixels; the temperature 0.1x + z saturates at 1.
  const std::vector<int> e = entries("image_tra00001.png");
  EXPECT_EQ(std::count(e.begin(), e.end(), 255), 2);
  EXPECT_EQ(e[111 * 892 + 223], 255);
  EXPECT_EQ(e[167 * 892 + 669], 255);
  EXPECT_EQ(e[10 * 892 + 800], 252);
}

// The composition and melt images: which are written, and that the
// composite (bulk fractions weighted by their field number, relative to the
// solid) and the total melt show what they should: each compared pixel by
// pixel with the expected field drawn directly.
TEST_F(PlotFrame, CompositionAndMeltImages) {
  writable(control).composition = writable(control).melting = true;
  writable(tracerstuff).basalt_harzburgite = true;
  writable(comppars).ncompfields = writable(comppars).ncompfieldsbulk = 2;
  writable(comppars).c_basalt = 1;
  writable(comppars).c_harz = 2;
  writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 2;
  writable(meltstuff).harzburgite_melts = writable(meltstuff).melt_segregation = true;
  const geominfo& g = grid.gl;
  FArray<double, 5> c(multi_layout(g, 2)), f(multi_layout(g, 2)), vmelt(multi_layout(g, 2));
  auto c1 = [](int x, int z) { return x / 16.0 + 0.01 * z; };
  auto f1 = [](int x, int) { return 0.01 * x; };
  auto f2 = [](int, int z) { return 0.05 * z * z; };
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) {
        const int x = g.ix0 + ix, z = g.iz0 + iz;
        c(ix, iy, iz, 1, 1) = c1(x, z);
        c(ix, iy, iz, 1, 2) = 1 - c1(x, z);
        f(ix, iy, iz, 1, 1) = f1(x, z);
        f(ix, iy, iz, 1, 2) = f2(x, z);
        vmelt(ix, iy, iz, 1, 1) = z;
      }
  fr.comp = c;
  fr.fmelt = f;
  fr.vmelt = vmelt;
  writable(plotpars).c_plot = writable(plotpars).bs_plot = writable(plotpars).hz_plot = writable(plotpars).f_plot = writable(plotpars).vm_plot = true;
  writable(plotpars).age_plot = writable(plotpars).nmelt_plot = writable(plotpars).oxides_plot = true;  // no timed melt, no oxides: no image
  frame(7);
  EXPECT_EQ(files(), (std::vector<std::string>{"image_bs00007.png", "image_c00007.png", "image_f00007.png",
                                               "image_fc00007.png", "image_hz00007.png", "image_vm00007.png"}));
  const FArray<double, 4> composite = imgtest::scalar_field([&](int x, int, int z) {
    return (c1(x, z) + 2 * (1 - c1(x, z))) / (1 - f1(x, z) - f2(x, z));
  });
  const FArray<double, 4> total = imgtest::scalar_field([&](int x, int, int z) { return f1(x, z) + f2(x, z); });
  writable(plotpars).plot_file_stem = dir.file("want");
  testing::internal::CaptureStdout();
  plot_debug_slices(composite, "_c", 7);
  plot_debug_slices(total, "_f", 7);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(entries("image_c00007.png"), entries("want_c00007.png"));
  EXPECT_EQ(entries("image_f00007.png"), entries("want_f00007.png"));
  EXPECT_NE(entries("image_c00007.png"), entries("image_bs00007.png"));
  // Without melting neither the melt images nor the division by the solid share.
  writable(control).melting = false;
  writable(plotpars).bs_plot = writable(plotpars).hz_plot = false;
  frame(8);
  EXPECT_TRUE(std::filesystem::exists(dir.file("image_c00008.png")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("image_f00008.png")));
  writable(control).composition = false;
  writable(tracerstuff).basalt_harzburgite = false;
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
}

// The images that call the material routines: the phase index and, in a
// compressible run, the advected temperature variable.
TEST(PlotFrameMaterial, PhaseAndSuperadiabaticTemperature) {
  refstatetest::build(true, 8, [] {
    writable(control).compressible = true;
    writable(control).phase_changes = true;
  });
  writable(plotpars).dots = false;
  writable(plotpars).t_plot = writable(plotpars).t_superadiabatic = writable(plotpars).ph_plot = true;
  const FArray<double, 4> temp = imgtest::scalar_field([](int x, int, int z) { return 1600.0 + 10 * x - 20 * z; });
  const FArray<double, 5> v = imgtest::vp_field([](int, int, int, int) { return 0.0; });
  const FArray<double, 5> none(multi_layout(grid.gl, 1));
  FrameFields fr;
  fr.temp = temp;
  fr.u = v;
  fr.comp = FView<const double, 5>(none.data(), none.bounds());
  fr.fmelt = fr.comp;
  fr.walls = &::testsupport::walls();
  ImageState st;
  ::testsupport::ScratchDir dir{"orvane_plot_material"};
  testing::internal::CaptureStdout();
  plot_frame(st, fr, dir.file("image"), 0, 0, 0, 0, 0);
  testing::internal::GetCapturedStdout();
  const imgtest::Decoded t = imgtest::decode_png(dir.file("image_T00000.png"));
  const imgtest::Decoded ph = imgtest::decode_png(dir.file("image_ph00000.png"));
  ASSERT_TRUE(t.ok);
  ASSERT_TRUE(ph.ok);
  EXPECT_EQ(t.width, 447);
  EXPECT_EQ(ph.width, 447);
}

}  // namespace
}  // namespace orv
