// Colour palettes: the telling rows of every named palette, the jet ramp's
// turning points, the background entry and the refusal of unknown names.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "images/palettes.hpp"
#include "params/param_table.hpp"
#include "state/control.hpp"
#include "state/plotpars.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using Rgb = std::array<int, 3>;

// A palette is a flat array with three bytes per entry, so entry 85 starts at byte 255. Widening
// to int makes failed comparisons print as numbers.
Rgb entry(const Palette& p, int j) { return {p[3 * j], p[3 * j + 1], p[3 * j + 2]}; }

// Rows 0 and 254 are the two ends of the colour range and 128 lies near its middle; row 255 is
// kept for the background.
TEST(Palettes, TellingRowsOfEveryPalette) {
  struct Case {
    const char* name;
    Rgb e0, e128, e254;
  };
  // The gray ramp is not linear in the index: row 128 holds 207.
  const Case cases[] = {
      {"gray", {0, 0, 0}, {207, 207, 207}, {255, 255, 255}},
      {"grey", {0, 0, 0}, {207, 207, 207}, {255, 255, 255}},
      {"jet", {0, 0, 255}, {129, 255, 126}, {255, 4, 0}},
      {"viridis", {68, 1, 84}, {33, 145, 140}, {251, 231, 35}},
      {"plasma", {13, 8, 135}, {204, 71, 120}, {240, 247, 36}},
      {"moreland", {59, 76, 192}, {221, 221, 221}, {183, 17, 40}},
      {"puor", {45, 0, 75}, {247, 247, 246}, {129, 60, 8}},
  };
  for (const Case& c : cases) {
    Palette p{};
    // The added blanks check that a padded name still finds its palette.
    ASSERT_TRUE(build_palette(std::string(c.name) + "   ", "black", p)) << c.name;
    EXPECT_EQ(entry(p, 0), c.e0) << c.name;
    EXPECT_EQ(entry(p, 128), c.e128) << c.name;
    EXPECT_EQ(entry(p, 254), c.e254) << c.name;
    EXPECT_EQ(entry(p, 255), (Rgb{0, 0, 0})) << c.name;
  }
}

// Green rises first, then red rises while blue falls, then green falls. The rows on both sides of
// 85 pin the first turn, where green reaches 255 and blue starts to drop.
TEST(Palettes, JetRampExactly) {
  Palette p{};
  ASSERT_TRUE(build_palette("jet", "black", p));
  EXPECT_EQ(entry(p, 84), (Rgb{0, 252, 255}));
  EXPECT_EQ(entry(p, 85), (Rgb{0, 255, 255}));
  EXPECT_EQ(entry(p, 86), (Rgb{3, 255, 252}));
  EXPECT_EQ(entry(p, 170), (Rgb{255, 255, 0}));
  for (int j = 0; j < 255; ++j) {
    // Red before clamping: 0 at j = 85 and 255 at j = 170. Green falls from 766 - 3j, so it is
    // still 255 at 170, drops to 253 at 171 and ends at 4 for j = 254.
    const int o = 3 * j - 255;
    EXPECT_EQ(entry(p, j), (Rgb{std::min(std::max(o, 0), 255), std::min({3 * j, 255, 766 - 3 * j}),
                                j <= 84 ? 255 : std::max(510 - 3 * j, 0)}))
        << j;
  }
}

TEST(Palettes, BackgroundColour) {
  // Unlike an unknown palette name, a background name other than black or white is not refused:
  // grey gives 63 in all three channels.
  for (const auto& [bg, want] : {std::pair<const char*, int>{"black", 0}, {"white", 255}, {"grey", 63}, {"", 63}}) {
    Palette p{};
    ASSERT_TRUE(build_palette("viridis", bg, p));
    EXPECT_EQ(entry(p, 255), (Rgb{want, want, want})) << bg;
  }
}

TEST(Palettes, NamesAreCaseSensitive) {
  Palette p{};
  // The fill value shows whether a refused name wrote to the palette; none of the named palettes
  // starts with 9.
  p.fill(9);
  EXPECT_FALSE(build_palette("Gray", "black", p));
  EXPECT_FALSE(build_palette("rainbow", "black", p));
  EXPECT_EQ(p[0], 9);  // untouched
}

class RgbPal : public ::testing::Test {
 protected:
  // The palette names and the background are global settings that these tests change, so each test
  // starts from the defaults.
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
  }
};

TEST_F(RgbPal, DefaultsGiveThreeJetPalettesAndOneLine) {
  PaletteSet pal{};
  // Capturing has to start before rgbpal runs, because the printed line is part of what is
  // checked.
  testing::internal::CaptureStdout();
  rgbpal(pal);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "     #1: jet     #2: jet     #3: jet\n");
  Palette jet{};
  build_palette("jet", "black", jet);
  for (const Palette& p : pal) EXPECT_EQ(p, jet);
}

TEST_F(RgbPal, EachPaletteByItsOwnName) {
  // The setting counts palettes from 1 and PaletteSet from 0, so palettes(2) ends up in pal[1].
  writable(plotpars).palettes(2) = "viridis";
  writable(plotpars).palettes(3) = "moreland";
  writable(plotpars).background_colour = "white";
  PaletteSet pal{};
  testing::internal::CaptureStdout();
  rgbpal(pal);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "     #1: jet     #2: viridis     #3: moreland\n");
  EXPECT_EQ(entry(pal[1], 0), (Rgb{68, 1, 84}));
  EXPECT_EQ(entry(pal[2], 0), (Rgb{59, 76, 192}));
  // The first palette keeps its default name, yet its last entry follows the background setting.
  EXPECT_EQ(entry(pal[0], 255), (Rgb{255, 255, 255}));
}

TEST_F(RgbPal, UnknownNameAbortsTheRun) {
  writable(plotpars).palettes(2) = "Gray";
  // The death test matches its pattern against stderr only, so the child process first sends
  // stdout there. The bad name is in the second slot, which shows that the check goes beyond the
  // first palette.
  EXPECT_EXIT(
      {
        testsupport::stdout_to_stderr();
        PaletteSet pal{};
        rgbpal(pal);
      },
      testing::ExitedWithCode(134), "ERROR in rgbpal");
}

}  // namespace
}  // namespace orv
