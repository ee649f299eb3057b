// Image files: the PPM header and bytes, the PNG decoded by libpng (size,
// pixels, interlace, gamma), file names, and the refusals of image types,
// sizes and names that cannot be written safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "image_test_support.hpp"
#include "images/image_files.hpp"
#include "params/param_table.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Each test writes small rasters through imgwrite into its own scratch folder, then reads the
// files back as raw bytes for PPM or through libpng for PNG. Pixels are palette indices, so
// results are checked against the jet palette, whose entries all differ and can be traced back
// from a colour. The settings and SCREEN_GAMMA are shared by the whole process, so SetUp puts them
// back before each test; the PNG tests rely on the default imgtype.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    writable(control).me0 = true;
    pal = imgtest::jet();
    unsetenv("SCREEN_GAMMA");
  }
  void TearDown() override { unsetenv("SCREEN_GAMMA"); }
  std::string stem(const std::string& name) const { return dir.file(name); }
  // Names of the files left in the scratch folder.
  std::vector<std::string> files() const {
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  ::testsupport::ScratchDir dir{"orvane_images"};
  Palette pal{};
};

TEST_F(ImageFiles, PpmOfThreeByTwo) {
  writable(plotpars).imgtype = "ppm";
  const std::vector<std::uint8_t> pix = {0, 85, 170, 254, 255, 1};
  imgwrite(stem("img_T"), 10, pix, 3, 2, pal);
  const std::string bytes = ::testsupport::read_file(stem("img_T00010.ppm"));
  // The header takes 2 + 5 + 5 + 5 + 1 = 18 bytes: P6, three numbers right-aligned in five columns
  // and one blank. The pixels take 3 * 2 * 3 = 18 more.
  ASSERT_EQ(bytes.size(), 18u + 18u);
  EXPECT_EQ(bytes.substr(0, 18), "P6    3    2  255 ");
  std::vector<int> rgb, want;
  // Plain char may be signed, so without the cast a byte such as 255 could come out as -1 and
  // differ from the palette value.
  for (std::size_t k = 18; k < bytes.size(); ++k) rgb.push_back(static_cast<unsigned char>(bytes[k]));
  for (std::uint8_t j : pix)
    for (int k = 0; k < 3; ++k) want.push_back(pal[3 * j + k]);
  EXPECT_EQ(rgb, want);
  EXPECT_EQ(files(), std::vector<std::string>{"img_T00010.ppm"});  // no temporary file left
}

TEST_F(ImageFiles, PngDecodesToTheRaster) {
  // A 7 x 5 raster of distinct indices, Adam7-interlaced on disk.
  std::vector<std::uint8_t> pix(35);
  // The largest index is 7 * 34 = 238, so no value wraps past 255 and a pixel put in the wrong
  // place shows up.
  for (int k = 0; k < 35; ++k) pix[k] = static_cast<std::uint8_t>(7 * k);
  imgwrite(stem("img_T"), 0, pix, 7, 5, pal);
  const imgtest::Decoded d = imgtest::decode_png(stem("img_T00000.png"));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, 7);
  EXPECT_EQ(d.height, 5);
  EXPECT_TRUE(d.interlaced);
  EXPECT_EQ(d.bit_depth, 8);
  EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_RGB);
  // PNG stores gamma as an integer count of 1/100000, which sets the tolerance.
  EXPECT_NEAR(d.gamma, 0.4, 1e-5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(imgtest::entry_of(pal, d.at(c, r)), pix[7 * r + c]) << c << "," << r;
  EXPECT_EQ(files(), std::vector<std::string>{"img_T00000.png"});
}

// With a single pixel, only the first Adam7 pass holds data.
TEST_F(ImageFiles, OnePixelInBothFormats) {
  const std::vector<std::uint8_t> pix = {128};
  imgwrite(stem("one"), 1, pix, 1, 1, pal);
  const imgtest::Decoded d = imgtest::decode_png(stem("one00001.png"));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width * d.height, 1);
  EXPECT_EQ(imgtest::entry_of(pal, d.at(0, 0)), 128);
  writable(plotpars).imgtype = "ppm";
  imgwrite(stem("one"), 1, pix, 1, 1, pal);
  // Jet entry 128 is red 3 * 128 - 255 = 129, green 255 and blue 510 - 3 * 128 = 126, the three
  // bytes after the 18 of the header.
  EXPECT_EQ(::testsupport::read_file(stem("one00001.ppm")), std::string("P6    1    1  255 \x81\xff\x7e", 21));
}

TEST_F(ImageFiles, GammaFromTheEnvironment) {
  struct Case {
    const char* value;
    double gamma;
  };
  // The file gamma is the inverse of the screen value, so 2.0 gives 0.5. Zero, negative and
  // non-numeric values fall back to 0.4, as does an unset variable.
  for (const Case& c : {Case{"2.0", 0.5}, Case{"2.2", 1 / 2.2}, Case{"0", 0.4}, Case{"junk", 0.4}, Case{"-1", 0.4}}) {
    setenv("SCREEN_GAMMA", c.value, 1);
    EXPECT_DOUBLE_EQ(png_file_gamma(), c.gamma) << c.value;
  }
  setenv("SCREEN_GAMMA", "2.0", 1);
  imgwrite(stem("g"), 3, std::vector<std::uint8_t>{1}, 1, 1, pal);
  EXPECT_NEAR(imgtest::decode_png(stem("g00003.png")).gamma, 0.5, 1e-5);
  unsetenv("SCREEN_GAMMA");
  EXPECT_DOUBLE_EQ(png_file_gamma(), 0.4);
}

// The two formats treat a blank inside the stem differently. The PNG name ends at the first blank
// and so loses the frame number and extension, while the PPM name drops only the trailing blanks.
TEST_F(ImageFiles, StemWithABlank) {
  const std::vector<std::uint8_t> pix = {3};
  imgwrite(stem("my img") + "_T   ", 2, pix, 1, 1, pal);
  writable(plotpars).imgtype = "ppm";
  imgwrite(stem("my img") + "_T   ", 2, pix, 1, 1, pal);
  EXPECT_EQ(files(), (std::vector<std::string>{"my", "my img_T00002.ppm"}));
}

TEST_F(ImageFiles, FileNames) {
  EXPECT_EQ(image_file_name("image_T   ", 10, ".png"), "image_T00010.png");
  // This is the longest name accepted: 90 characters, five digits and a four-character extension
  // make 99.
  EXPECT_EQ(image_file_name(std::string(90, 'a'), 99999, ".ppm").size(), 99u);
}

TEST_F(ImageFiles, RefusedWrites) {
  // The raster holds 10000 x 2 pixels, enough for the widest case below, so that case is refused
  // for its width and not for a short raster.
  const std::vector<std::uint8_t> pix(20000, 2);
  EXPECT_ENDS_RUN(image_file_name("image_T", 100000, ".png"), "frame number 100000");
  // One character more than the accepted stem gives 91 + 5 + 4 = 100.
  EXPECT_ENDS_RUN(image_file_name(std::string(91, 'a'), 0, ".png"), "longer than 99 characters");
  writable(plotpars).imgtype = "gif";
  EXPECT_ENDS_RUN(imgwrite(stem("x"), 0, pix, 1, 1, pal), "ERROR: imgtype must be png or ppm");
  writable(plotpars).imgtype = "ppm";
  // Five digits would fill the whole width column and leave no blank after P6.
  EXPECT_ENDS_RUN(imgwrite(stem("x"), 0, pix, 10000, 2, pal), "does not fit the PPM header");
  EXPECT_ENDS_RUN(imgwrite(dir.file("missing/x"), 0, pix, 2, 2, pal), "ERROR - cannot open file in ppmwrite");
  writable(plotpars).imgtype = "png";
  // The group (.|\n)* lets the match run across the line break between the two messages.
  EXPECT_ENDS_RUN(imgwrite(dir.file("missing/x"), 0, pix, 2, 2, pal),
                  "write_png: error opening image file - check directory exists (.|\n)*ERROR writing image file");
  // No refused write may leave an empty or partial file behind.
  EXPECT_TRUE(files().empty());
}

TEST_F(ImageFiles, WideImagesInPpm) {
  // Wider than the old fixed row buffer of 5000 pixels.
  writable(plotpars).imgtype = "ppm";
  std::vector<std::uint8_t> pix(6000 * 2);
  // The modulus keeps the indices within 0 to 254, clear of the background entry 255.
  for (std::size_t k = 0; k < pix.size(); ++k) pix[k] = static_cast<std::uint8_t>(k % 255);
  imgwrite(stem("w"), 0, pix, 6000, 2, pal);
  const std::string bytes = ::testsupport::read_file(stem("w00000.ppm"));
  ASSERT_EQ(bytes.size(), 18u + 3u * 12000u);
  EXPECT_EQ(bytes.substr(0, 18), "P6 6000    2  255 ");
  // Offset of the last pixel's red byte, 18 + 3 * 11999 = 36015 in a file of 36018 bytes. A row
  // cut short or shifted would move it.
  const std::size_t last = 18 + 3 * (pix.size() - 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[last]), pal[3 * pix.back()]);
}

}  // namespace
}  // namespace orv
