// Slice rendering on one process: the colour index rule, the image shapes,
// the colour ranges of special fields, grid dots, arrows, the offset copy
// and the speed range. Whole images of every geometry: mpi_slices_test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <limits>
#include <string>
#include <vector>

#include "image_test_support.hpp"
#include "images/overlays.hpp"
#include "images/slices.hpp"
#include "support/scratch_files.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;
// Field colours stay between 2 and 252, so an entry of 255 in a decoded image belongs to an
// overlay and can be counted without confusion with the field.
constexpr int bg = 255;

// Both ends saturate at 2 and 252. NaN and a range of zero width also give 252, and the middle of
// a range gives 127. Near the bottom of 0..1 the index steps over 7: 0.018 and 0.02 both give 6,
// while 0.024 already gives 8.
TEST(ColourIndex, Rule) {
  struct Case {
    double u, amin, amax;
    int idx;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0, -1, 1, 127},     {-1.0, -1, 1, 2},  {-5.0, -1, 1, 2},      {1.0, -1, 1, 252},  {7.0, -1, 1, 252},
      {nan, -1, 1, 252},     {0.02, 0, 1, 6},   {0.018, 0, 1, 6},      {0.024, 0, 1, 8},   {0.5, 0, 1, 127},
      {0.999, 0, 1, 252},    {0.001, 0, 1, 2},  {0.0, 0, 0, 252},      {nan, nan, nan, 252},
  };
  for (const Case& c : cases) EXPECT_EQ(colour_index(c.u, c.amin, c.amax), c.idx) << c.u << " in " << c.amin;
  // No value ever takes 7.
  for (int k = 0; k <= 1000; ++k) EXPECT_NE(colour_index(k / 1000.0, 0, 1), 7);
}

// The second argument is a pixel budget. For aspect 4 the height is the whole part of sqrt(200000
// / 4) = 223.6, so 223, and the width is 4 * 223 = 892, together 198916 pixels.
TEST(ImageShape, BoxAndAnnulus) {
  EXPECT_EQ(box_image_size(4, 200000).nhp, 892);
  EXPECT_EQ(box_image_size(4, 200000).nvp, 223);
  EXPECT_EQ(box_image_size(1, 200000).nhp, 447);
  writable(grid).r_cmb = 1.19;
  writable(grid).r_surf = 2.19;
  writable(grid).domain_depth = 1;
  const ImageSize full = annulus_image_size(2 * pi, 200000);
  EXPECT_EQ(full.nhp, 447);
  EXPECT_EQ(full.nvp, 447);
  const ImageSize quarter = annulus_image_size(pi / 2, 200000);
  // A sector is as wide as the chord of its outer arc. Its height is the depth plus the sagitta of
  // the inner arc, because that arc's ends hang below its middle. Here w is about 3.097 and h
  // about 1.349, which makes the image 677 pixels wide.
  const double w = 2 * 2.19 * std::sin(pi / 4), h = (1 - std::cos(pi / 4)) * 1.19 + 1;
  EXPECT_EQ(quarter.nhp, static_cast<int>(std::sqrt(w * 200000 / h)));
  EXPECT_LE(static_cast<long>(quarter.nhp) * quarter.nvp, 200000);
}

// The raster is 6 columns by 5 rows, stored row by row, so a pixel is at row * 6 + column. It is
// refilled with 9 before each further drawing, and counting the ones shows that nothing was drawn
// elsewhere.
TEST(Overlays, LinesAndArrows) {
  std::vector<std::uint8_t> pix(6 * 5, 9);
  const PixWindow w = whole_raster(pix, 6, 5);
  draw_line(w, 2, 2, 2, 2, 1);
  EXPECT_EQ(pix[2 * 6 + 2], 1);
  EXPECT_EQ(std::count(pix.begin(), pix.end(), 1), 1);
  std::fill(pix.begin(), pix.end(), 9);
  draw_line(w, 0, 0, 4, 2, 1);
  // The slope is one half, so columns 1 and 3 fall midway between two rows, at 0.5 and 1.5, and
  // both take the higher row number. Each column gets one pixel.
  const int rows[5] = {0, 1, 1, 2, 2};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(pix[rows[c] * 6 + c], 1) << c;
  EXPECT_EQ(std::count(pix.begin(), pix.end(), 1), 5);
  std::fill(pix.begin(), pix.end(), 9);
  draw_line(w, -100, 4, 100, 4, 1);  // clipped to the window
  EXPECT_EQ(std::count(pix.begin(), pix.end(), 1), 6);
  std::fill(pix.begin(), pix.end(), 9);
  arrow(w, 3, 2, 0, 0, 1);
  EXPECT_EQ(std::count(pix.begin(), pix.end(), 1), 1);
  EXPECT_EQ(pix[2 * 6 + 3], 1);
  std::fill(pix.begin(), pix.end(), 9);
  arrow(w, 3, 2, 1e300, std::nan(""), 1);  // nothing drawable: nothing drawn
  EXPECT_EQ(std::count(pix.begin(), pix.end(), 1), 0);
  // A window reaching past the raster's right edge does not wrap.
  std::fill(pix.begin(), pix.end(), 9);
  // The window starts at column 1 and asks for 6 columns, but only 5 are left. An unclipped sixth
  // column would land on flat index 1 * 6 + 6 = 12, the first pixel of row 2, which is why that
  // pixel is checked.
  w.sub(1, 1, 6, 2).fill(0);
  EXPECT_EQ(pix[1 * 6 + 0], 9);
  EXPECT_EQ(pix[2 * 6 + 0], 9);
  EXPECT_EQ(pix[1 * 6 + 5], 0);
}

class Slices : public ::testing::Test {
 protected:
  void SetUp() override { pal = imgtest::jet(); }
  // Needs a grid built by the calling test. Every call writes the same file for frame 7, so the
  // image is decoded before the next call replaces it. The blanks that pad the field name do not
  // reach the file name. A fixed range is passed as fmin and fmax with autoscale off.
  imgtest::Decoded render(FView<const double, 4> a, FView<const double, 5> v, bool dots = false, bool arrows = false,
                          bool autoscale = true, double fmin = 0, double fmax = 0) {
    std::vector<std::uint8_t> pix(static_cast<std::size_t>(plotpars.npix));
    plot_pxm_slices(a, v, plotpars.z_xyslice, pix, dots, arrows, autoscale, fmin, fmax, pal, dir.file("image"),
                    "_T   ", 7, ImageOffsets{});
    return imgtest::decode_png(dir.file("image_T00007.png"));
  }
  static FArray<double, 5> rest() {
    return imgtest::vp_field([](int, int, int, int) { return 0.0; });
  }
  ::testsupport::ScratchDir dir{"orvane_slices"};
  // The same palette draws the image and turns its colours back into indices, so the two uses must
  // not drift apart.
  Palette pal{};
};

TEST_F(Slices, AutoscaledRangesOfSpecialFields) {
  imgtest::build({"cartesian", 16, 1, 4, 4.0, 1.0});
  const FArray<double, 5> v = rest();
  struct Case {
    const char* what;
    double value;
    int idx;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A constant field has no range of its own. Zero ends up in the middle of the widened range,
  // whereas 3 and -3 both sit at its lower end, because the padding is added above the value.
  for (const Case& c : {Case{"zero", 0.0, 127}, Case{"positive", 3.0, 2}, Case{"negative", -3.0, 2}, Case{"NaN", nan, 252}}) {
    const FArray<double, 4> a = imgtest::scalar_field([&](int, int, int) { return c.value; });
    SCOPED_TRACE(c.what);
    EXPECT_PIXELS(imgtest::compare_pixels(render(a, v), pal, [&](int, int) { return c.idx; }));
  }
  // A negative field keeps its order: the padding widens the range upwards.
  const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int) { return -10.0 - x; });
  // Pixel centres are turned into fractional cell numbers: column 0 is at -0.491 and column 891 at
  // 15.491. The cell values run from -25 to -10, so the outermost columns go slightly past the
  // range and saturate, at 252 on the left and at 2 on the right.
  EXPECT_PIXELS(imgtest::compare_pixels(render(a, v), pal, [&](int c, int) {
    return colour_index(-10 - (16 * ((c + 0.5) / 892) - 0.5), -25, -10 + 0.1);
  }));
  // A fixed range saturates values above it.
  const FArray<double, 4> hot = imgtest::scalar_field([](int, int, int) { return 5.0; });
  EXPECT_PIXELS(imgtest::compare_pixels(render(hot, v, false, false, false, 0, 1), pal, [](int, int) { return 252; }));
}

TEST_F(Slices, GridDotsAndRestingArrows) {
  imgtest::build({"cartesian", 16, 1, 4, 4.0, 1.0});
  const FArray<double, 4> a = imgtest::scalar_field([](int x, int, int) { return 1.0 * x; });
  const FArray<double, 5> v = rest();
  std::vector<std::pair<int, int>> dots, arrows;
  for (int iz = 0; iz < 4; ++iz)
    for (int ix = 0; ix < 16; ++ix) {
      const double z = (iz + 0.5) / 4;
      // Rows count downwards, hence 1 - z. Dots round the row while arrows cut it off: for iz = 2
      // the position is 0.375 * 223 = 83.625, which gives row 84 for a dot and row 83 for an
      // arrow.
      dots.push_back({static_cast<int>(std::floor((ix + 0.5) * 892 / 16)), static_cast<int>(std::lround((1 - z) * 223))});
      arrows.push_back({static_cast<int>((ix + 0.5) * 892 / 16), static_cast<int>((1 - z) * 223)});
    }
  // Returns how many of the listed pixels are background and how many the whole image has. Only
  // when both equal the 64 cells are the marks all present and nowhere else.
  auto marked = [&](const imgtest::Decoded& d, const std::vector<std::pair<int, int>>& at) {
    long n = 0;
    for (auto [c, r] : at) n += imgtest::entry_of(pal, d.at(c, r)) == bg;
    long all = 0;
    for (int r = 0; r < d.height; ++r)
      for (int c = 0; c < d.width; ++c) all += imgtest::entry_of(pal, d.at(c, r)) == bg;
    return std::pair<long, long>{n, all};
  };
  EXPECT_EQ(marked(render(a, v, true, false), dots), (std::pair<long, long>{64, 64}));
  // A flow at rest: vmax becomes 1 and every arrow is one pixel at its cell.
  EXPECT_EQ(marked(render(a, v, false, true), arrows), (std::pair<long, long>{64, 64}));
}

TEST_F(Slices, OffsetCopy) {
  imgtest::build({"cartesian", 16, 1, 4, 4.0, 1.0});
  // Since x stays below 100, each value tells both the column and the row it came from, so a copy
  // from the wrong cell cannot pass.
  const FArray<double, 4> a4 = imgtest::scalar_field([](int x, int, int z) { return x + 100.0 * z; });
  const std::array<Range, 5> b{a4.range(1), a4.range(2), a4.range(3), a4.range(4), Range{1, 1}};
  // A five-index view of the same storage with a last index of 1, the shape that offset takes; a4
  // must outlive it.
  const FView<const double, 5> a(a4.data(), b);
  FArray<double, 5> c(b);
  offset(a, c.view(), 4.0, 0.25, 0, 0, 0);
  for (std::size_t k = 0; k < a.size(); ++k) ASSERT_EQ(c.flat(k), a.flat(k));
  // One cell to the right, periodically within the block, plus a constant.
  offset(a, c.view(), 4.0, 0.25, 4.0 / 16, 0, 0.5);
  // Each target cell reads its right-hand neighbour: ix = 15 reads cell 0 and the ghost ix = 16
  // reads cell 1.
  for (int iz = -1; iz <= 4; ++iz)
    for (int ix = -1; ix <= 16; ++ix) EXPECT_DOUBLE_EQ(c(ix, 0, iz, 1, 1), a((ix + 1 + 16) % 16, 0, iz, 1, 1) + 0.5);
}

TEST_F(Slices, GvecMinmax) {
  imgtest::build({"cartesian", 8, 1, 4, 2.0, 1.0});
  // vx = x face index: cell ix moves at ix + 0.5; vz = 0.
  const FArray<double, 5> v = imgtest::vp_field([](int c, int x, int, int) { return c == 1 ? 1.0 * x : 0.0; });
  // Speeds cannot be negative, so a result that was left unset would show.
  double vmin = -1, vmax = -1;
  gvec_minmax(v.view(), vmin, vmax);
  // The speed is taken at cell centres, as the mean of the two faces: cell 0 gives (0 + 1) / 2 and
  // cell 7 gives (7 + 8) / 2.
  EXPECT_DOUBLE_EQ(vmin, 0.5);
  EXPECT_DOUBLE_EQ(vmax, 7.5);
}

}  // namespace
}  // namespace orv
