// mpi-procs: 1 2 4
// Whole images of known fields on 1, 2 and 4 processes: 2-D boxes, 3-D
// montages and full annuli are rendered, merged, written as PNG, decoded
// with libpng and compared pixel by pixel with the colours the field's
// values must take. A field linear in the cell indices is sampled exactly,
// so the expected colour of every pixel follows from its position alone,
// whatever the process layout; a pixel painted differently by two
// processes would show up as a wrong colour after the merge.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "image_test_support.hpp"
#include "images/slices.hpp"
#include "parallel/message.hpp"
#include "support/scratch_files.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr int bg = 255;

class Slices : public ::testing::Test {
 protected:
  void SetUp() override { pal = imgtest::jet(); }
  // Renders a (resting flow, no dots or arrows, autoscaled); the decoded
  // image on process 0, nothing elsewhere.
  imgtest::Decoded render(FView<const double, 4> a) {
    const FArray<double, 5> v = imgtest::vp_field([](int, int, int, int) { return 0.0; });
    std::vector<std::uint8_t> pix(static_cast<std::size_t>(plotpars.npix));
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, false, false, true, 0, 0, pal, dir.file("image"), "_T   ", 7,
                    ImageOffsets{});
    gsync();
    return control.me0 ? imgtest::decode_png(dir.file("image_T00007.png")) : imgtest::Decoded{};
  }
  ::testsupport::ScratchDir dir{"orvane_slices"};
  Palette pal{};
};

// Box x-z sections: a field linear in the cell indices is sampled exactly,
// so every pixel has the colour of its position's value. The wide box
// splits along x on 4 processes, the tall one along x and z.
TEST_F(Slices, Boxes) {
  struct Case {
    int nx, nz;
    double aspect;
    int nhp, nvp;
  };
  for (const Case& k : {Case{16, 4, 4.0, 892, 223}, Case{8, 16, 0.5, 316, 632}}) {
    imgtest::build({"cartesian", k.nx, 1, k.nz, k.aspect, 1.0});
    const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int z) { return x + 3.0 * z; });
    const imgtest::Decoded d = render(a);
    if (!control.me0) continue;
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, k.nhp);
    EXPECT_EQ(d.height, k.nvp);
    const double amax = (k.nx - 1 + 3 * (k.nz - 1)) * 1.01;
    EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
      const double x = (c + 0.5) / k.nhp, h = 1 - r / (k.nvp - 1.0);
      return colour_index(k.nx * x - 0.5 + 3 * (k.nz * h - 0.5), 0, amax);
    }));
    // Bottom left is the lowest colour, top right the highest.
    EXPECT_EQ(imgtest::entry_of(pal, d.at(0, k.nvp - 1)), 2);
    EXPECT_EQ(imgtest::entry_of(pal, d.at(k.nhp - 1, 0)), 252);
  }
}

// 3-D montages: x-z section through the middle, the horizontal section at
// the level nearest z_xyslice, the y-z section through the middle. The
// first box splits along x and y on 4 processes, the second along z.
TEST_F(Slices, MontagesOfBoxes) {
  struct Case {
    int nx, ny, nz;
    double aspect;
  };
  for (const Case& k : {Case{8, 8, 4, 2.0}, Case{4, 4, 16, 1.0}}) {
    imgtest::build({"cartesian", k.nx, k.ny, k.nz, k.aspect, k.aspect});
    writable(plotpars).dots = false;
    const FArray<double, 4> a = imgtest::scalar_field([](int x, int y, int z) { return x + 2.0 * y + 3.0 * z; });
    const imgtest::Decoded d = render(a);
    if (!control.me0) continue;
    ASSERT_TRUE(d.ok);
    const int D = static_cast<int>(std::sqrt(200000 / (k.aspect * (k.aspect + 3))));
    const int X = static_cast<int>(k.aspect * D), Y = X;
    ASSERT_EQ(d.width, X);
    ASSERT_EQ(d.height, static_cast<int>((k.aspect + 3) * D));
    const int xy_row = (3 * D) / 2 - 1, yz_row = (4 * D) / 2 + Y - 1;
    const int iz = k.nz / 2 - 1;  // of the two centres equally near 0.5, the lower
    const double amax = k.nx - 1 + 2 * (k.ny - 1) + 3 * (k.nz - 1);
    EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
      if (r < D) {  // x-z section at the middle y index
        const double x = (c + 0.5) / X, h = 1 - r / (D - 1.0);
        return colour_index(k.nx * x - 0.5 + 2 * (k.ny / 2) + 3 * (k.nz * h - 0.5), 0, amax);
      }
      if (r >= xy_row && r < xy_row + Y && c >= 1) {  // drawn from column 1, its last column cut off
        const double x = (c - 1 + 0.5) / X, y = 1 - (r - xy_row + 0.5) / Y;
        return colour_index(k.nx * x - 0.5 + 2 * (k.ny * y - 0.5) + 3 * iz, 0, amax);
      }
      if (r >= yz_row && r < yz_row + D && c >= 1) {  // y-z section at the middle x index
        const double y = (c - 1 + 0.5) / Y, h = 1 - (r - yz_row) / (D - 1.0);
        return colour_index(k.nx / 2 + 2 * (k.ny * y - 0.5) + 3 * (k.nz * h - 0.5), 0, amax);
      }
      return bg;
    }));
  }
}

// Full annuli: a disc of field colours around a background core, with
// background outside the shell. The second splits in angle and radius.
TEST_F(Slices, AnnulusDiscs) {
  for (const auto& [nx, nz] : {std::pair{16, 4}, std::pair{8, 16}}) {
    imgtest::build({"cylindrical", nx, 1, nz, 2 * pi, 1.0, "ww", "nn"});
    ASSERT_TRUE(control.twod_xz && control.cylindrical);
    const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int z) { return x + 3.0 * z; });
    const imgtest::Decoded d = render(a);
    if (!control.me0) continue;
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 447);
    ASSERT_EQ(d.height, 447);
    const double rs = grid.r_surf, rc = grid.r_cmb, j = 447 / (2 * rs), dphi = 2 * pi / nx;
    const double amax = (nx - 1 + 3 * (nz - 1)) * 1.01;
    long shell = 0;
    EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
      const double zz = (446 - r) / j - rs, xx = (c - 223) / j;
      const double s = std::sqrt(xx * xx + zz * zz) - rc, phi = pi + std::atan2(xx, zz);
      if (std::fabs(s) < 2 / j || std::fabs(s - 1) < 2 / j) return -1;  // too near an edge to judge
      if (s < 0 || s > 1) return bg;
      ++shell;
      return colour_index(phi / dphi - 0.5 + 3 * (nz * s - 0.5), 0, amax);
    }));
    EXPECT_GT(shell, 100000);
    EXPECT_EQ(imgtest::entry_of(pal, d.at(223, 223)), bg);  // the core
    EXPECT_EQ(imgtest::entry_of(pal, d.at(0, 0)), bg);      // a corner outside the shell
  }
}

}  // namespace
}  // namespace orv
