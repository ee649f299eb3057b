// Thermodynamic property tables: two synthetic end-members written by the
// test in the three file formats, resampled onto the model grid, derived
// properties, interpolation at and between nodes, clamping and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "material/bicubic.hpp"
#include "material/property_table_files.hpp"
#include "material/property_tables.hpp"
#include "material/table_dump.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/perplexstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;

// Raw tables of end-member e on given axes: density, bulk and shear modulus, enthalpy.
struct Raw {
  // Single precision matches the 4-byte floats of the binary forms, so a value written and read
  // back can be compared with EXPECT_EQ.
  std::vector<float> depth, temp;
  std::vector<std::vector<float>> table[4];  // [property][depth][temperature]
};

// Each property is linear in depth and temperature, so slopes and midpoints are known in closed
// form. The end-member number e shifts only density and shear modulus, which lets a mix-up of the
// two files show in the density.
Raw synthetic(int e, const std::vector<float>& depth, const std::vector<float>& temp) {
  Raw r{depth, temp, {}};
  for (auto& t : r.table) t.assign(depth.size(), std::vector<float>(temp.size()));
  for (std::size_t i = 0; i < depth.size(); ++i)
    for (std::size_t j = 0; j < temp.size(); ++j) {
      const double z = depth[i], t = temp[j];
      // End-member 1 at depth 0 and 300 K gives 3000 + 100 + 0 - 30 = 3070. The slope of -0.1 per
      // K is what the expansivity checks rely on.
      r.table[0][i][j] = static_cast<float>(3000 + 100 * e + 0.5 * z - 0.1 * t);
      r.table[1][i][j] = static_cast<float>(100 + z);
      r.table[2][i][j] = static_cast<float>(60 + e);
      // The slope of 1000 per K is the heat capacity that the Cp check expects.
      r.table[3][i][j] = static_cast<float>(1000 * t + z);
    }
  return r;
}

void put_word(std::string& out, std::uint32_t w) {
  // The low byte goes first whatever the host's byte order, so 6 becomes the bytes 6, 0, 0, 0.
  for (int b = 0; b < 4; ++b) out += static_cast<char>((w >> (8 * b)) & 0xff);
}
void put_float(std::string& out, float f) {
  std::uint32_t w;
  // Copying the bytes keeps the exact bit pattern; a cast to an integer would convert the value
  // instead.
  std::memcpy(&w, &f, 4);
  put_word(out, w);
}

// Plain words, tables depth-major.
std::string plain_words(const Raw& r) {
  // With 6 depths and 6 temperatures the header takes 1 + 6 + 6 + 1 + 6 = 20 words and the four
  // tables 4 * 36 = 144, so the file has 656 bytes.
  std::string s;
  put_word(s, static_cast<std::uint32_t>(r.depth.size()));
  for (float d : r.depth) put_float(s, d);
  for (float d : r.depth) put_float(s, d * 0.03f);  // pressures, not used
  put_word(s, static_cast<std::uint32_t>(r.temp.size()));
  for (float t : r.temp) put_float(s, t);
  for (const auto& t : r.table)
    for (const auto& row : t)
      for (float v : row) put_float(s, v);
  return s;
}

// Length-framed records, tables temperature-major.
std::string records(const Raw& r) {
  std::string s;
  // The byte count stands both before and after the data, so a record holding one word takes 12
  // bytes. The buffer d is cleared before each reuse, or the next record would repeat the earlier
  // data.
  auto record = [&](const std::string& data) {
    put_word(s, static_cast<std::uint32_t>(data.size()));
    s += data;
    put_word(s, static_cast<std::uint32_t>(data.size()));
  };
  std::string d;
  put_word(d, static_cast<std::uint32_t>(r.depth.size()));
  record(d);
  d.clear();
  for (float x : r.depth) put_float(d, x);
  for (float x : r.depth) put_float(d, x * 0.03f);
  record(d);
  d.clear();
  put_word(d, static_cast<std::uint32_t>(r.temp.size()));
  record(d);
  d.clear();
  for (float x : r.temp) put_float(d, x);
  record(d);
  for (const auto& t : r.table) {
    d.clear();
    // Depth runs fastest here, the transpose of plain_words. A loader that ignored this would swap
    // the axes without any size mismatch, since the test tables are square.
    for (std::size_t j = 0; j < r.temp.size(); ++j)
      for (std::size_t i = 0; i < r.depth.size(); ++i) put_float(d, t[i][j]);
    record(d);
  }
  return s;
}

// Text form with the derived columns given directly; depths split over two lines.
std::string text(const Raw& r) {
  // Seventeen decimals are more than a float needs to survive the trip through text, so the
  // densities can later be compared for equality. Title lines, a word after the count, commas
  // between temperatures and trailing text on the data rows exercise the parser.
  std::string s = "synthetic end-member\n" + std::to_string(r.depth.size()) + "\n";
  for (std::size_t i = 0; i < r.depth.size(); ++i)
    s += fformat("(es26.17,$)", r.depth[i]) + (i + 1 == r.depth.size() / 2 ? "\n" : "");
  s += "\n";
  for (float d : r.depth) s += fformat("(es16.8,$)", d * 0.03f);
  s += "\ntemperatures follow\n" + std::to_string(r.temp.size()) + "  nodes\n";
  for (float t : r.temp) s += fformat("(es26.17,',',$)", t);
  s += "\nrho K G H dHdp Cp alpha\n----\n";
  for (std::size_t i = 0; i < r.depth.size(); ++i)
    for (std::size_t j = 0; j < r.temp.size(); ++j)
      s += fformat("(7es26.17,a)", r.table[0][i][j], r.table[1][i][j], r.table[2][i][j], r.table[3][i][j], 0.0, 1000.0,
                   0.1 / r.table[0][i][j], "  extra 1 2 3");
  return s;
}

// Builds a four-layer grid and raw axes that coincide with the model's nodes, so that resampling
// leaves the values unchanged. The tests may alter temp before calling load, which generates the
// files from the current axes.
class Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    writable(comppars) = comppars_t();
    writable(tracerstuff) = tracerstuff_t();
    // The grid sizes must be set between reset and build: reset would discard them and build needs
    // them.
    gridtest::reset();
    writable(grid).nxtot = 4;
    writable(grid).nytot = 1;
    writable(grid).nztot = 4;
    gridtest::build();
    writable(control).me0 = true;
    writable(comppars).ncompfieldsbulk = writable(comppars).ncompfields = 2;
    writable(comppars).c_basalt = 1;
    writable(comppars).c_harz = 2;
    writable(tracerstuff).basalt_harzburgite = true;
    // The same step as the raw temperature axis below, so one raw value falls on each temperature
    // node.
    writable(refstat).perplex_dt = 100;
    writable(perplexstuff) = perplexstuff_t();
    // The model's depth nodes in km: top wall, centres from the top down, bottom wall.
    depth = {0.0f};
    // zg is a height fraction, so 1 - zg turns it into depth, and counting k down makes the depths
    // increase. Four centres and two walls give the 6 depth nodes the tests expect.
    for (int k = grid.nztot - 1; k >= 0; --k) depth.push_back(static_cast<float>((1 - grid.zg(1, k)) * 2890.0));
    depth.push_back(2890.0f);
    temp = {300, 400, 500, 600, 700, 800};
  }
  // Writes both end-members with `make` under names ending in `suffix` and loads them.
  std::string load(std::string (*make)(const Raw&), const std::string& suffix, bool capture = true) {
    const std::string bs = dir.file("basalt" + suffix), hz = dir.file("harz" + suffix);
    ::testsupport::write_file(bs, make(synthetic(1, depth, temp)));
    ::testsupport::write_file(hz, make(synthetic(2, depth, temp)));
    writable(refstat).perplex_bs_file = bs;
    writable(refstat).perplex_hz_file = hz;
    // Tests that expect the run to end pass capture = false, because the call that closes the
    // capture would never be reached.
    if (!capture) {
      load_thermo_data();
      return "";
    }
    testing::internal::CaptureStdout();
    load_thermo_data();
    return testing::internal::GetCapturedStdout();
  }
  ::testsupport::ScratchDir dir;
  std::vector<float> depth, temp;
};

TEST_F(Tables, BinaryTablesAtAndBetweenNodes) {
  const std::string out = load(plain_words, ".bin");
  EXPECT_NE(out.find(" Number of input vertical nodes:    6   Number of temperature nodes:    6\n"), std::string::npos)
      << out;
  const perplexstuff_t& px = perplexstuff;
  ASSERT_EQ(px.nz, 6);
  ASSERT_EQ(px.ntp, 6);
  // Basalt is end-member 1 in the raw data but index 0 in the loaded arrays, and the raw vectors
  // count from 0 while the loaded tables count from 1.
  const Raw raw = synthetic(1, depth, temp);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(px.rho[0](i, j), raw.table[0][i - 1][j - 1]);
  // Exact at a node, bilinear between, mixed linearly by the fractions.
  const std::vector<double> basalt = {1, 0}, half = {2, 2};
  const auto& r1 = px.rho[0];
  const auto& r2 = px.rho[1];
  EXPECT_EQ(thermochem_int("density", basalt, px.zref(3), 400), r1(3, 2));
  // Halfway in depth and, at 450 K, halfway between 400 and 500 K, so all four corners weigh 0.25.
  // The extra letters in the property name must not change which table is picked.
  const double zmid = 0.5 * (px.zref(3) + px.zref(4));
  EXPECT_DOUBLE_EQ(thermochem_int("densityXYZ", basalt, zmid, 450),
                   0.25 * (r1(3, 2) + r1(4, 2) + r1(3, 3) + r1(4, 3)));
  EXPECT_DOUBLE_EQ(thermochem_int("density", half, px.zref(3), 400), 0.5 * (r1(3, 2) + r2(3, 2)));
  // Derived: the expansivity of a density falling by 0.1 per K is 0.1/rho, at the ends too.
  EXPECT_NEAR(px.ealpha[0](2, 1), 0.1 / r1(2, 1), 1e-6 / r1(2, 1));
  EXPECT_NEAR(px.ealpha[0](2, 6), 0.1 / r1(2, 6), 1e-6 / r1(2, 6));
  // Here 650 K lies between nodes and the enthalpy is a float near 650000, where neighbouring
  // values are 0.0625 apart; hence the wide tolerance.
  EXPECT_NEAR(thermochem_int("Cp", basalt, zmid, 650), 1000, 0.1);
  // Velocities from the mixed moduli: sqrt(1000 (K + 4/3 G)/rho).
  EXPECT_DOUBLE_EQ(thermochem_int("Vp", basalt, px.zref(2), 300),
                   std::sqrt(1000 * (px.bs[0](2, 1) + 4.0 / 3 * px.g[0](2, 1)) / r1(2, 1)));
  // Outside the table: clamped with a warning.
  testing::internal::CaptureStdout();
  const double hot = thermochem_int("density", basalt, px.zref(3), 900);
  const std::string warn = testing::internal::GetCapturedStdout();
  EXPECT_EQ(hot, r1(3, 6));
  // Searching backwards from position 0 can match only at the start, so the warning must be the
  // first thing printed.
  EXPECT_EQ(warn.rfind(" WARNING Perplex Tint>Tmax; truncating", 0), 0u) << warn;
  testing::internal::CaptureStdout();
  EXPECT_EQ(thermochem_int("density", basalt, 3000, 300), r1(6, 1));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("WARNING Perplex Pint>Pmax; truncating"), std::string::npos);
}

TEST_F(Tables, RecordAndTextFormsLoadTheSameTables) {
  load(plain_words, ".bin");
  // A copy, not a reference: the global tables are overwritten by the loads that follow.
  const perplexstuff_t plain = perplexstuff;
  // Starting from empty tables ensures that the comparison cannot pass on values left by the
  // previous load.
  writable(perplexstuff) = perplexstuff_t();
  load(records, ".bse");
  for (int e = 0; e < 2; ++e)
    for (std::size_t k = 0; k < plain.rho[e].size(); ++k) {
      EXPECT_EQ(perplexstuff.rho[e].flat(k), plain.rho[e].flat(k));
      EXPECT_EQ(perplexstuff.ealpha[e].flat(k), plain.ealpha[e].flat(k));
    }
  writable(perplexstuff) = perplexstuff_t();
  load(text, ".dat");
  for (int e = 0; e < 2; ++e)
    for (std::size_t k = 0; k < plain.rho[e].size(); ++k) EXPECT_EQ(perplexstuff.rho[e].flat(k), plain.rho[e].flat(k));
  // The text form gives the expansivity directly, the binary forms derive it.
  const std::vector<double> mix = {0.3, 0.7};
  // This must be evaluated while the text tables are still loaded; the next line puts the binary
  // ones back.
  const double from_text = thermochem_int("expan", mix, 1000, 555);
  writable(perplexstuff) = plain;
  EXPECT_NEAR(thermochem_int("expan", mix, 1000, 555), from_text, 1e-4 * from_text);
}

TEST_F(Tables, Refusals) {
  EXPECT_ENDS_RUN(load(plain_words, ".BIN", false), literal("unrecognized file suffix"));
  // 200 bytes are 50 words: the 20 header words and 30 of the 36 densities, so the data run out
  // inside the first table. Either file name is accepted, which leaves the reading order open.
  auto truncated = [](const Raw& r) { return plain_words(r).substr(0, 200); };
  EXPECT_ENDS_RUN(load(+truncated, ".bin", false), literal("harz.bin") + "|" + literal("basalt.bin"));
  // Raw temperatures up to 840 K: no raw value rounds to the node at 900 K.
  temp = {300, 400, 500, 600, 700, 840};
  // 700 K and 840 K round to the nodes at 700 and 800, which leaves the node at 900 empty.
  EXPECT_ENDS_RUN(load(plain_words, ".bin", false),
                  literal("ERROR: 0 values in cell during filtering perplex to grid resolution"));
  // temp still holds the 840 K axis, so the message expected here also shows that this check comes
  // before the filtering.
  writable(tracerstuff).basalt_harzburgite = false;
  EXPECT_ENDS_RUN(load(plain_words, ".bin", false), literal("ERROR: perplex_properties only handles hz, bs & prim"));
  const std::vector<double> none = {0, 0};
  writable(perplexstuff).read_files = false;
  EXPECT_ENDS_RUN(thermochem_int("density", none, 10, 400), literal("ERROR: thermodynamic data files not read"));
}

TEST_F(Tables, FittedPressureDepth) {
  EXPECT_EQ(pressure(0), 0.0);
  EXPECT_NEAR(pressure(100), 3.0646, 1e-4);
  EXPECT_NEAR(pressure(2890), 135.36, 0.01);
  // The qualifier is needed because the fixture's member depth hides the function. The two fits
  // are not exact inverses: 2890 gives 135.36, which comes back as 2890.02.
  EXPECT_NEAR(orv::depth(135.36), 2890.02, 0.01);
  EXPECT_EQ(orv::depth(0), 0.0);
}

// The bicubic patch reproduces a bicubic polynomial from its corner data,
// derivatives included; a cell of zero width is refused.
TEST(Bicubic, ReproducesABicubicPolynomial) {
  double c[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) c[i][j] = 0.3 * (i + 1) - 0.2 * j + 0.05 * i * j;
  auto p = [&](double x, double y, int dx, int dy) {
    double v = 0;
    // dx and dy are 0 or 1. Starting the sums there drops the terms that vanish on differentiation
    // and keeps the exponents from going negative; with dx = 1 the cubic term becomes 3x^2.
    for (int i = dx; i < 4; ++i)
      for (int j = dy; j < 4; ++j)
        v += c[i][j] * (dx ? i : 1) * (dy ? j : 1) * std::pow(x, i - dx) * std::pow(y, j - dy);
    return v;
  };
  const double x1l = 2, x1u = 5, x2l = 10, x2u = 13.5;
  // Corners run counter-clockwise from the lower left: (2, 10), (5, 10), (5, 13.5), (2, 13.5). The
  // four data arrays must share this order. The unequal widths 3 and 3.5 expose derivatives scaled
  // by the wrong side.
  const double cx[4] = {x1l, x1u, x1u, x1l}, cy[4] = {x2l, x2l, x2u, x2u};
  Corners y, y1, y2, y12;
  for (int k = 0; k < 4; ++k) {
    y[k] = p(cx[k], cy[k], 0, 0);
    y1[k] = p(cx[k], cy[k], 1, 0);
    y2[k] = p(cx[k], cy[k], 0, 1);
    y12[k] = p(cx[k], cy[k], 1, 1);
  }
  for (const auto& [x1, x2] : {std::pair{2.5, 12.0}, std::pair{4.9, 10.1}, std::pair{5.0, 13.5}}) {
    double ay, ay1, ay2;
    bcuint(y, y1, y2, y12, x1l, x1u, x2l, x2u, x1, x2, ay, ay1, ay2);
    EXPECT_NEAR(ay, p(x1, x2, 0, 0), 1e-9 * std::abs(p(x1, x2, 0, 0)));
    EXPECT_NEAR(ay1, p(x1, x2, 1, 0), 1e-9 * std::abs(p(x1, x2, 1, 0)));
    EXPECT_NEAR(ay2, p(x1, x2, 0, 1), 1e-9 * std::abs(p(x1, x2, 0, 1)));
  }
  double ay, ay1, ay2;
  EXPECT_ENDS_RUN(bcuint(y, y1, y2, y12, x1l, x1l, x2l, x2u, x1l, x2l, ay, ay1, ay2),
                  literal("ERROR in bcuint:bad input"));
}

// A quadratic table on uniform axes: the bicubic mode is exact in a cell
// with a full ring of nodes, where the bilinear mode is not, and falls back
// to the bilinear mode on the border of the table.
TEST(TableInterpolation, BicubicModeInsideBilinearOnTheBorder) {
  writable(perplexstuff) = perplexstuff_t();
  perplexstuff_t& px = writable(perplexstuff);
  px.nz = 6;
  px.ntp = 6;
  px.zref.allocate(Range{1, 6});
  px.tpref.allocate(Range{1, 6});
  for (int i = 1; i <= 6; ++i) {
    // Depths run 0 to 50 and temperatures 300 to 800, evenly spaced.
    px.zref(i) = 10.0 * (i - 1);
    px.tpref(i) = 200.0 + 100.0 * i;
  }
  auto f = [](double x, double y) { return 1 + 2 * x - 3e-3 * y + 0.5 * x * x + 0.25e-2 * x * y - 1e-5 * y * y; };
  FArray<double, 2> z(Range{1, 6}, Range{1, 6});
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) z(i, j) = f(px.zref(i), px.tpref(j));
  EXPECT_NEAR(interpole(2, z, 23.0, 540.0), f(23.0, 540.0), 1e-10);
  // At depth 23, between 20 and 30, linear interpolation of 0.5x^2 is too high by 0.5 * 3 * 7 =
  // 10.5; the temperature term takes off only 0.024, so the error is far above 1.
  EXPECT_GT(std::abs(interpole(1, z, 23.0, 540.0) - f(23.0, 540.0)), 1.0);
  EXPECT_EQ(interpole(2, z, 4.0, 540.0), interpole(1, z, 4.0, 540.0));    // first depth cell
  EXPECT_EQ(interpole(2, z, 23.0, 770.0), interpole(1, z, 23.0, 770.0));  // last temperature cell
  EXPECT_EQ(interpole(2, z, 30.0, 800.0), z(4, 6));                       // on a node of the edge
  EXPECT_ENDS_RUN(interpole(3, z, 23.0, 540.0), literal("ERROR in interpole: unknown interpolation mode"));
}

TEST(TableInterpolation, TextDumpOfTheTables) {
  writable(perplexstuff) = perplexstuff_t();
  perplexstuff_t& px = writable(perplexstuff);
  px.nz = 2;
  px.ntp = 3;
  px.zref.allocate(Range{1, 2});
  px.tpref.allocate(Range{1, 3});
  // The first depth is not assigned; z.dat below expects it to be 0 after allocation.
  px.zref(2) = 10;
  px.tpref(1) = 300;
  px.tpref(2) = 400;
  px.tpref(3) = 500;
  FArray<double, 2> t(Range{1, 2}, Range{1, 3});
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = 1000.0 * i + j;
  const ::testsupport::ScratchDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  // matlab_write takes no path and the files are read back by bare name, so both need the scratch
  // directory as the working directory.
  std::filesystem::current_path(dir.path);
  ::testsupport::write_file("rho.dat", std::string(500, 'x'));  // an older, longer file
  matlab_write(t, t, t, t, t, t);
  auto read = [](const char* name) { return ::testsupport::read_file(name); };
  EXPECT_EQ(read("z.dat"), "    0.0000E+00    1.0000E+01\n");
  EXPECT_EQ(read("T.dat"), "    3.0000E+02    4.0000E+02    5.0000E+02\n");
  // Two lines of 43 characters make 86, against the 500 already in rho.dat, so the comparison
  // fails if the old file is not cut off.
  const std::string table = "    1.0010E+03    1.0020E+03    1.0030E+03\n    2.0010E+03    2.0020E+03    2.0030E+03\n";
  for (const char* name : {"rho.dat", "Bs.dat", "G.dat", "H.dat", "ealpha.dat", "dHdT.dat"}) EXPECT_EQ(read(name), table);
  // The working directory belongs to the whole process, so later tests would inherit it. The
  // checks above are EXPECTs, which do not return early and skip this line.
  std::filesystem::current_path(here);
}

}  // namespace
}  // namespace orv
