// mpi-procs: 1 2 4
// Whole images of known fields on 1, 2 and 4 processes: a 2-D box, a 3-D
// montage and a full annulus are rendered, merged, written as PNG, decoded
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

// Box x-z section: a field linear in the cell indices is sampled exactly,
// so every pixel has the colour of its position's value.
TEST_F(Slices, BoxOfAspectFour) {
  imgtest::build({"cartesian", 16, 1, 4, 4.0, 1.0});
  const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int z) { return x + 3.0 * z; });
  const imgtest::Decoded d = render(a);
  if (!control.me0) return;
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 892);
  EXPECT_EQ(d.height, 223);
  const double amax = 24 * 1.01;
  EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
    const double x = (c + 0.5) / 892, h = 1 - r / 222.0;
    return colour_index(16 * x - 0.5 + 3 * (4 * h - 0.5), 0, amax);
  }));
  // A few places by hand: bottom left is the lowest colour, top right the highest.
  EXPECT_EQ(imgtest::entry_of(pal, d.at(0, 222)), 2);
  EXPECT_EQ(imgtest::entry_of(pal, d.at(891, 0)), 252);
  EXPECT_EQ(imgtest::entry_of(pal, d.at(446, 111)), colour_index(8 - 0.5 + 3 * (2 - 0.5), 0, amax));
}

// 3-D montage: x-z section through the middle, the horizontal section at
// the level nearest z_xyslice, the y-z section through the middle.
TEST_F(Slices, MontageOfABox) {
  imgtest::build({"cartesian", 8, 8, 4, 2.0, 2.0});
  plotpars.dots = false;
  const FArray<double, 4> a = imgtest::scalar_field([](int x, int y, int z) { return x + 2.0 * y + 3.0 * z; });
  const imgtest::Decoded d = render(a);
  if (!control.me0) return;
  ASSERT_TRUE(d.ok);
  const int D = static_cast<int>(std::sqrt(200000 / (2.0 * 5.0)));  // 141
  ASSERT_EQ(d.width, 2 * D);
  ASSERT_EQ(d.height, 5 * D);
  const int X = 2 * D, Y = 2 * D;
  const int xy_row = (3 * D) / 2 - 1, yz_row = (4 * D) / 2 + Y - 1;
  EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
    if (r < D) {  // x-z section at y index 4
      const double x = (c + 0.5) / X, h = 1 - r / (D - 1.0);
      return colour_index(8 * x - 0.5 + 8 + 3 * (4 * h - 0.5), 0, 30);
    }
    if (r >= xy_row && r < xy_row + Y && c >= 1) {  // level 1, the centre nearest 0.5 (first of a tie)
      const double x = (c - 1 + 0.5) / X, y = 1 - (r - xy_row + 0.5) / Y;
      return colour_index(8 * x - 0.5 + 2 * (8 * y - 0.5) + 3, 0, 30);
    }
    if (r >= yz_row && r < yz_row + D && c >= 1) {  // y-z section at x index 4
      const double y = (c - 1 + 0.5) / Y, h = 1 - (r - yz_row) / (D - 1.0);
      return colour_index(4 + 2 * (8 * y - 0.5) + 3 * (4 * h - 0.5), 0, 30);
    }
    return bg;
  }));
}

// Full annulus: a disc of field colours around a background core, with
// background outside the shell.
TEST_F(Slices, AnnulusDisc) {
  imgtest::build({"cylindrical", 16, 1, 4, 2 * pi, 1.0, "ww", "nn"});
  ASSERT_TRUE(control.twod_xz && control.cylindrical);
  const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int z) { return x + 3.0 * z; });
  const imgtest::Decoded d = render(a);
  if (!control.me0) return;
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, 447);
  ASSERT_EQ(d.height, 447);
  const double rs = grid.r_surf, rc = grid.r_cmb, j = 447 / (2 * rs), dphi = 2 * pi / 16;
  long shell = 0;
  EXPECT_PIXELS(imgtest::compare_pixels(d, pal, [&](int c, int r) {
    const double zz = (446 - r) / j - rs, xx = (c - 223) / j;
    const double s = std::sqrt(xx * xx + zz * zz) - rc, phi = pi + std::atan2(xx, zz);
    if (std::fabs(s) < 2 / j || std::fabs(s - 1) < 2 / j) return -1;  // too near an edge to judge
    if (s < 0 || s > 1) return bg;
    ++shell;
    return colour_index(phi / dphi - 0.5 + 3 * (4 * s - 0.5), 0, 24 * 1.01);
  }));
  EXPECT_GT(shell, 100000);
  EXPECT_EQ(imgtest::entry_of(pal, d.at(223, 223)), bg);  // the core
  EXPECT_EQ(imgtest::entry_of(pal, d.at(0, 0)), bg);      // a corner outside the shell
}

}  // namespace
}  // namespace orv
