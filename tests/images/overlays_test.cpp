// Marks laid over the slices: the strain glyph, tracer dots of a known
// store in box, annulus and horizontal sections (a tracer on the bottom is
// not drawn; the image offset moves the dots as it moves the field), and
// the marks of continental rafts (a raft over the left edge of a periodic
// box is marked at both ends; annulus marks lie just below the surface).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "image_test_support.hpp"
#include "images/overlays.hpp"
#include "state/contstuff.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"
#include "support/wall_values_setup.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (column, row)

// The pixels of the raster holding colour icol.
Pixels with_colour(const std::vector<std::uint8_t>& pix, int nhp, std::uint8_t icol) {
  Pixels s;
  for (std::size_t k = 0; k < pix.size(); ++k)
    if (pix[k] == icol) s.insert({static_cast<int>(k % nhp), static_cast<int>(k / nhp)});
  return s;
}

TEST(Overlays, StrainGlyph) {
  constexpr int n = 31;
  std::vector<std::uint8_t> pix(n * n, 9);
  const PixWindow w = whole_raster(pix, n, n);
  // Elongation 4 of a horizontal vector of 10 pixels: a bar of half length
  // 3 along it and a vertical double arrow of half length 10 with barbs of 3.
  strainarrow(w, 15, 15, 10, 0, 4, 1);
  Pixels want;
  for (int c = 12; c <= 18; ++c) want.insert({c, 15});
  for (int r = 5; r <= 25; ++r) want.insert({15, r});
  for (int k = 0; k <= 3; ++k) {
    want.insert({12 + k, 22 + k});
    want.insert({18 - k, 22 + k});
    want.insert({15 + k, 5 + k});
    want.insert({15 - k, 5 + k});
  }
  EXPECT_EQ(with_colour(pix, n, 1), want);
  // Without elongation the bar and the arrow are equally long (5); a
  // negative or NaN elongation counts as the largest (10: a bar of 1 pixel).
  struct Case {
    double e;
    int bar, shaft;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{0, 5, 5}, Case{-1, 1, 15}, Case{nan, 1, 15}, Case{1e6, 1, 15}}) {
    std::fill(pix.begin(), pix.end(), 9);
    strainarrow(w, 15, 15, 10, 0, c.e, 1);
    int bar = 0, shaft = 0;
    for (int k = 0; k < n; ++k) {
      bar += pix[15 * n + k] == 1;
      shaft += pix[k * n + 15] == 1;
    }
    EXPECT_EQ(bar, 2 * c.bar + 1) << c.e;
    EXPECT_EQ(shaft, 2 * c.shaft + 1) << c.e;
  }
}

class TracerDots : public ::testing::Test {
 protected:
  void store(const std::vector<std::array<double, 3>>& at) {
    writable(tracerstuff).ntracervar = 3;
    allocate_tracer_store(ts, static_cast<int>(at.size()));
    for (std::size_t i = 0; i < at.size(); ++i)
      for (int k = 0; k < 3; ++k) ts.tra(k + 1, static_cast<int>(i) + 1, 1) = at[i][k];
    ts.ntrl(1) = static_cast<int>(at.size());
  }
  TracerStore ts;
};

TEST_F(TracerDots, BoxAndHorizontalSections) {
  imgtest::build({"cartesian", 8, 4, 4, 2.0, 1.0});  // 2 wide, 1 deep in y and z
  store({{0.5, 0.25, 0.5}, {1.95, 0.75, 0.95}, {1.0, 0.5, 0.0}, {2.0, 1.0, 0.35}});
  std::vector<std::uint8_t> pix(20 * 10, 9);
  const PixWindow w = whole_raster(pix, 20, 10);
  // Columns x*20/2, rows (1-z)*10, truncated; the tracer at height 0 falls on
  // row 10 and the one on the far side on column 20: neither is drawn.
  plot_xz_tracers(ts, w, 0);
  EXPECT_EQ(with_colour(pix, 20, 255), (Pixels{{5, 5}, {19, 0}}));
  // Shifted back by the offset 0.5 of the image (periodically).
  std::fill(pix.begin(), pix.end(), 9);
  plot_xz_tracers(ts, w, 0.5);
  EXPECT_EQ(with_colour(pix, 20, 255), (Pixels{{0, 5}, {14, 0}, {15, 6}}));
  // y-z: columns y*20/1.
  std::fill(pix.begin(), pix.end(), 9);
  plot_yz_tracers(ts, w, 0);
  EXPECT_EQ(with_colour(pix, 20, 255), (Pixels{{5, 5}, {15, 0}}));
  // x-y: rows (1-y)*10, colour 0.
  std::fill(pix.begin(), pix.end(), 9);
  plot_xy_tracers(ts, w);
  EXPECT_EQ(with_colour(pix, 20, 0), (Pixels{{5, 7}, {19, 2}, {10, 5}}));
}

TEST_F(TracerDots, Annulus) {
  imgtest::build({"cylindrical", 8, 1, 4, 2.0, 1.0});
  ASSERT_TRUE(annulus_section());
  const double dangle = grid.domain_width(1), top = grid.domain_depth;
  // The middle of the sector at the surface, the middle at the bottom and
  // the sector's left edge at the surface.
  store({{dangle / 2, 0, top}, {dangle / 2, 0, 0}, {0, 0, top}});
  constexpr int nhp = 100, nvp = 20;  // the height limits the scale
  std::vector<std::uint8_t> pix(nhp * nvp, 9);
  plot_xz_tracers(ts, whole_raster(pix, nhp, nvp), 0);
  const AnnulusFrame af = annulus_frame(dangle, nhp, nvp);
  ASSERT_NEAR((grid.r_surf - af.z0) * af.j, nvp, 1e-9);
  const double rb = grid.r_cmb * af.j, rs = (top + grid.r_cmb) * af.j;
  const Pixels want{{nhp / 2, 0},
                    {nhp / 2, static_cast<int>(nvp - (rb - af.z0 * af.j))},
                    {static_cast<int>(-rs * std::sin(dangle / 2) + nhp / 2),
                     static_cast<int>(nvp - (rs * std::cos(dangle / 2) - af.z0 * af.j))}};
  EXPECT_EQ(with_colour(pix, nhp, 255), want);
}

// The rafts as they stand, which the marks read through the wall values.
RaftState& rafts() { return ::testsupport::walls().rafts; }

class RaftMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    imgtest::build({"cartesian", 8, 4, 4, 2.0, 1.0});
    rafts() = RaftState{};
    rafts().ncont = 1;
    rafts().cont_radius(1) = 0.27;
  }
  void TearDown() override { rafts() = RaftState{}; }
  std::vector<std::uint8_t> pix = std::vector<std::uint8_t>(20 * 10, 9);
  PixWindow w = whole_raster(pix, 20, 10);
};

TEST_F(RaftMarks, TopRowsWrapAroundThePeriodicBox) {
  // Over the left edge: columns lround(1.83*10) = 18 to lround(2.37*10) = 24,
  // taken modulo 20: columns 18, 19 and 0 to 4, rows 0 to 2.
  rafts().cont_xy(1, 1) = 0.1;
  writable(contstuff).cont_startpos(1, 1) = 1.0;
  writable(contstuff).cont_offsetplot = true;
  plot_xz_cont(::testsupport::walls().rafts, w);
  Pixels want;
  for (int r = 0; r < 3; ++r)
    for (int c : {18, 19, 0, 1, 2, 3, 4}) want.insert({c, r});
  EXPECT_EQ(with_colour(pix, 20, 255), want);
  // Without cont_offsetplot the start position is marked: columns 7 to 13.
  std::fill(pix.begin(), pix.end(), 9);
  writable(contstuff).cont_offsetplot = false;
  plot_xz_cont(::testsupport::walls().rafts, w);
  want.clear();
  for (int r = 0; r < 3; ++r)
    for (int c = 7; c <= 13; ++c) want.insert({c, r});
  EXPECT_EQ(with_colour(pix, 20, 255), want);
  // y-z: the current y centre over a width of 1, colour 0.
  std::fill(pix.begin(), pix.end(), 9);
  rafts().cont_xy(2, 1) = 0.9;
  plot_yz_cont(::testsupport::walls().rafts, w);
  want.clear();
  for (int r = 0; r < 3; ++r)
    for (int c : {13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3}) want.insert({c, r});
  EXPECT_EQ(with_colour(pix, 20, 0), want);
}

TEST_F(RaftMarks, OutlineOfTheSquare) {
  rafts().cont_xy(1, 1) = 1.0;
  rafts().cont_xy(2, 1) = 0.5;
  plot_xy_cont(::testsupport::walls().rafts, w);
  // Columns lround(7.3) = 7 to lround(12.7) = 13, rows lround(2.3) = 2 to
  // lround(7.7) = 8.
  Pixels want;
  for (int c = 7; c <= 13; ++c) want.insert({c, 2}), want.insert({c, 8});
  for (int r = 2; r <= 8; ++r) want.insert({7, r}), want.insert({13, r});
  EXPECT_EQ(with_colour(pix, 20, 0), want);
}

TEST_F(RaftMarks, AnnulusArcsBelowTheSurface) {
  imgtest::build({"cylindrical", 8, 1, 4, 2.0, 1.0});
  rafts().cont_xy(1, 1) = 1.0;
  writable(contstuff).cont_offsetplot = true;
  constexpr int nhp = 200, nvp = 100;
  std::vector<std::uint8_t> big(nhp * nvp, 9);
  const PixWindow wb = whole_raster(big, nhp, nvp);
  const double dangle = grid.domain_width(1);
  const AnnulusFrame af = annulus_frame(dangle, nhp, nvp);
  plot_cyl_cont(::testsupport::walls().rafts, wb, af.z0 * af.j, dangle, af.j);
  const Pixels marked = with_colour(big, nhp, 1);
  ASSERT_FALSE(marked.empty());
  // Every mark lies within the raft's angles, between 0.94 and 1 of the
  // surface radius (a pixel of slack for the truncation).
  for (auto [c, r] : marked) {
    const double xx = c - nhp / 2 + 0.5, zz = nvp - r - 0.5 + af.z0 * af.j;
    const double rad = std::hypot(xx, zz) / (grid.r_surf * af.j);
    const double phi = std::atan2(xx, zz) + dangle / 2;
    EXPECT_GT(rad, 0.94 - 1.5 / (grid.r_surf * af.j)) << c << "," << r;
    EXPECT_LT(rad, 1 + 1.5 / (grid.r_surf * af.j)) << c << "," << r;
    EXPECT_NEAR(phi, 1.0, 0.27 + 2 / (grid.r_surf * af.j)) << c << "," << r;
  }
  // The middle of the raft (angle 0) is marked at the surface.
  const int top = static_cast<int>(nvp - (grid.r_surf - af.z0) * af.j);
  EXPECT_TRUE(marked.count({nhp / 2, top}) || marked.count({nhp / 2 - 1, top})) << top;
}

}  // namespace
}  // namespace orv
