// mpi-procs: 1 2 4 8
// Binary field files on every process layout: a scalar, a four-value and a
// surface-set file written collectively reassemble, read by the test's own
// reader from the file layout, to the values of the global field (to
// float32); the header of a 128x1x64 scalar file ends at byte 1352. Files
// of another process layout, of 8-byte words and of the other byte order
// read back the same; a coarser file interpolates onto the running grid;
// the read modes of the initial temperature, composition and melt take
// their frame's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "conditions/check_bcs.hpp"
#include "initial/init_composition.hpp"
#include "initial/init_temp.hpp"
#include "field_file_layout.hpp"
#include "output/field_file.hpp"
#include "output/field_read.hpp"
#include "parallel/halo_test_grid.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "output_test_support.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using fieldtest::FileImage;

using testsupport_mpi::SharedScratch;
using testsupport_mpi::build_box;


// Field values by global index.
double scalar_value(int gx, int gy, int gz, int gb) { return 0.001 * gx + 0.01 * gy + 0.1 * gz + gb; }
// Components lie 1 apart while position moves a value by less than 0.5 on the 8x4x8 box, so
// mixed-up components or axes show at once. Component 2 at (4, 1, 2) is 2 + 0.012 - 0.02 + 0.1 =
// 2.092.
double vector_value(int c, int gx, int gy, int gz) { return c + 0.003 * gx - 0.02 * gy + 0.05 * gz; }
// Field f lies around 10 * f, so two fields written in the wrong order cannot agree: field 2 at
// (4, 2) is 20 + 1 - 1 = 20.
double surface_value(int f, int gx, int gy) { return 10 * f + 0.25 * gx - 0.5 * gy; }

// Fills this process's own points by global index, so the expected value of a point does not
// depend on the process layout. The grid must be built first, since the sizes and offsets come
// from grid.gl.
FArray<double, 4> scalar_field() {
  const geominfo& g = grid.gl;
  FArray<double, 4> a(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
  // Ghost points keep -99, far from the real values (1 to 1.737 on the 8x4x8 box), so a ghost that
  // reached a file would fail the comparison.
  a.fill(-99);
  for (int b = 1; b <= g.nbpn; ++b)
    for (int z = 0; z < g.nzpn; ++z)
      for (int y = 0; y < g.nypn; ++y)
        for (int x = 0; x < g.nxpn; ++x) a(x, y, z, b) = scalar_value(g.ix0 + x, g.iy0 + y, g.iz0 + z, g.ib0 + b);
  return a;
}

std::string file_bytes(const std::string& name) { return testsupport::read_file(name); }

// The writers take read-only views; these overloads pass on the array's own storage and index
// bounds, ghosts included.
FView<const double, 4> cview(const FArray<double, 4>& a) { return FView<const double, 4>(a.data(), a.bounds()); }
FView<const double, 5> cview(const FArray<double, 5>& a) { return FView<const double, 5>(a.data(), a.bounds()); }

// All processes take part in the three writes, then process 0 alone decodes the files and compares
// them with the value functions over the global indices.
TEST(FieldFile, WrittenFilesReassembleOnEveryLayout) {
  build_box(8, 4, 8);
  const geominfo& g = grid.gl;
  SharedScratch s;
  ::testsupport::walls().bott_val = 1.25;
  const FArray<double, 4> t = scalar_field();
  // Step 17, time 2.5, erupted total 0.5 and bottom value 1.25 all have exact float32 forms, so
  // the header checks below can ask for equality.
  write_scalar_field(s.stem("run"), "_t", 3, cview(t), 17, 2.5, 0.5, ::testsupport::walls().bott_val);

  // The four-value array reaches one point further in x and y than a scalar one, because its file
  // holds 9 x 5 points per layer for the 8 x 4 cells.
  FArray<double, 5> u(Range{-1, g.nxpn + 1}, Range{-1, g.nypn + 1}, Range{-1, g.nzpn}, Range{1, g.nbpn},
                      Range{1, 4});
  // Ghost points get true values here, unlike in scalar_field: the file's column x = 8 and row y =
  // 4 lie beyond the last owned point and come from them.
  for (int c = 1; c <= 4; ++c)
    for (int z = -1; z <= g.nzpn; ++z)
      for (int y = -1; y <= g.nypn + 1; ++y)
        for (int x = -1; x <= g.nxpn + 1; ++x) u(x, y, z, 1, c) = vector_value(c, g.ix0 + x, g.iy0 + y, g.iz0 + z);
  write_vector_field(s.stem("run"), "_vp", 3, cview(u), 2.0, 17, 2.5, 0.5, ::testsupport::walls().bott_val);

  // The field number is the first index here, where the scalar and four-value arrays start with x.
  FArray<double, 4> surf(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  for (int y = -1; y <= g.nypn; ++y)
    for (int x = -1; x <= g.nxpn; ++x)
      for (int f = 1; f <= 2; ++f) surf(f, x, y, 1) = surface_value(f, g.ix0 + x, g.iy0 + y);
  write_2d_fields(s.stem("run"), "_cs", 3, cview(surf), 17, 2.5, 0.5, ::testsupport::walls().bott_val, 2);

  // Each file holds the whole grid, so one process can check it. Process 0 does so because its
  // SharedScratch object owns the folder, which lasts until this test returns.
  if (mynode_global() != 0) return;
  const FileImage ts = fieldtest::decode(file_bytes(s.stem("run_t00003")));
  EXPECT_EQ(ts.magic, 9);
  EXPECT_EQ(ts.nxtot, 8);
  EXPECT_EQ(ts.nytot, 4);
  EXPECT_EQ(ts.nztot, 8);
  // The split differs with the number of processes, so only the product of the counts is known
  // beforehand; the x and z counts are then compared with the running grid.
  EXPECT_EQ(ts.nnx * ts.nny * ts.nnz * ts.nnb, numnodes_global());
  EXPECT_EQ(ts.nnx, g.nnx);
  EXPECT_EQ(ts.nnz, g.nnz);
  EXPECT_EQ(ts.istep, 17);
  EXPECT_EQ(ts.time, 2.5);
  EXPECT_EQ(ts.bott, 1.25);
  EXPECT_EQ(ts.erupta, 0.5);
  EXPECT_EQ(ts.rcmb, -1.0);
  // The table holds zg(0, k) and zg(1, k) in turn and ends with the top height, 17 entries for 8
  // layers, so entry 2 * k is zg(0, k) and k = 8 is the last one.
  for (int k = 0; k <= 8; ++k) EXPECT_FLOAT_EQ(ts.ztable[2 * k], grid.zg(0, k));
  EXPECT_FLOAT_EQ(ts.coords[0], 0.5 * grid.aspect_ratio(1) / 8);
  // The decoded values run over the whole grid with x fastest, then y, then z, whatever the split:
  // point (3, 2, 5) is entry (5 * 4 + 2) * 8 + 3 = 179.
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(ts.data[(z * 4 + y) * 8 + x], static_cast<float>(scalar_value(x, y, z, 1))) << x << y << z;

  const FileImage vs = fieldtest::decode(file_bytes(s.stem("run_vp00003")));
  EXPECT_EQ(vs.magic, 409);
  EXPECT_EQ(vs.scale, 2.0);
  // The bounds include x = 8 and y = 4, which must hold their own values and not copies of column
  // 0 or row 0. Both sides are divided by the scale 2.0 before the cast to float; halving adds no
  // rounding of its own.
  for (int c = 0; c < 4; ++c)
    for (int z = 0; z < 8; ++z)
      for (int y = 0; y <= 4; ++y)
        for (int x = 0; x <= 8; ++x)
          ASSERT_EQ(static_cast<float>(vs.at(c, 0, z, y, x) / 2), static_cast<float>(vector_value(c + 1, x, y, z) / 2))
              << c << x << y << z;

  const FileImage ss = fieldtest::decode(file_bytes(s.stem("run_cs00003")));
  EXPECT_EQ(ss.magic, 109);
  // The two surface fields take the place of z layers, so nztot is the number of fields and the
  // file is not split in z.
  EXPECT_EQ(ss.nztot, 2);
  EXPECT_EQ(ss.nnz, 1);
  // Header reals are float32 in this file. -1, 0 and 1 are exact there, but 0.99 and 1.01 are not
  // and need the cast to compare equal.
  EXPECT_EQ(ss.ztable, (std::vector<double>{-1.0, 0.0, static_cast<float>(0.99), 1.0, static_cast<float>(1.01)}));
  // The coordinates follow each other as 8 in x, 4 in y and then z, so entries 12 and 13 belong to
  // the two fields and simply number them 0 and 1.
  EXPECT_EQ(ss.coords[8 + 4], 0.0);
  EXPECT_EQ(ss.coords[8 + 4 + 1], 1.0);
  for (int f = 0; f < 2; ++f)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(ss.at(0, 0, f, y, x), static_cast<float>(surface_value(f + 1, x, y)));
}

// Step, time and field values play no part here: the test pins the size of the header and shows
// that nothing follows the data.
TEST(FieldFile, HeaderOfA128x1x64ScalarEndsAtByte1352) {
  build_box(128, 1, 64);
  SharedScratch s;
  const FArray<double, 4> t = scalar_field();
  write_scalar_field(s.stem("big"), "_t", 0, cview(t), 0, 0.0, 0.0, ::testsupport::walls().bott_val);
  if (mynode_global() != 0) return;
  std::size_t offset = 0;
  const std::string bytes = file_bytes(s.stem("big_t00000"));
  fieldtest::decode(bytes, &offset);
  EXPECT_EQ(offset, 1352u);
  // One float32 per point gives 128 * 64 * 4 = 32768 bytes, so the file is 34120 bytes long.
  EXPECT_EQ(bytes.size(), 1352u + 128 * 64 * 4);
}

// A global image of the running 8x4x8 grid in a process layout of its own.
FileImage image_of_grid(int magic, int nnx, int nny, int nnz) {
  FileImage im;
  im.magic = magic;
  im.nxtot = grid.nxtot;
  im.nytot = grid.nytot;
  im.nztot = grid.nztot;
  im.asp[0] = grid.aspect_ratio(1);
  im.asp[1] = grid.aspect_ratio(2);
  im.nnx = nnx;
  im.nny = nny;
  im.nnz = nnz;
  // Each layer adds zg(0, k) and then zg(1, k); the top height added after the loop closes the
  // table at 2 * nztot + 1 entries.
  for (int k = 0; k < grid.nztot; ++k) {
    im.ztable.push_back(grid.zg(0, k));
    im.ztable.push_back(grid.zg(1, k));
  }
  im.ztable.push_back(grid.zg(0, grid.nztot));
  // The coordinates stay zero, and the test that reads these images still expects the reader to
  // report an identical grid.
  im.coords.assign(im.nxtot + im.nytot + im.nztot, 0.0);
  im.istep = 40;
  im.time = 0.75;
  im.bott = 1.5;
  // The image holds plain values; the four-value check below expects them to have been stored
  // divided by this scale.
  im.scale = 4.0;
  // The data can be sized only once the magic number and grid sizes are set, and at() may be used
  // only after that.
  im.size_data();
  // ex() and ey() give the stored extent in x and y. Components count from 0 here but from 1 in
  // vector_value, hence c + 1.
  for (int c = 0; c < im.nval(); ++c)
    for (int z = 0; z < im.nztot; ++z)
      for (int y = 0; y < im.ey(); ++y)
        for (int x = 0; x < im.ex(); ++x)
          im.at(c, 0, z, y, x) = im.nval() == 1 ? scalar_value(x, y, z, 1) : vector_value(c + 1, x, y, z);
  return im;
}

// Every process must call this. The barrier keeps the others from opening the file before process
// 0 has finished writing it.
void write_on_zero(const std::string& name, const std::string& bytes) {
  if (mynode_global() == 0) testsupport::write_file(name, bytes);
  gsync();
}

// The file's layout is chosen apart from the running one, so on most process counts a process has
// to gather its points from differently cut pieces.
TEST(FieldFile, AnyLayoutWordWidthAndByteOrderReadsTheSame) {
  build_box(8, 4, 8);
  const geominfo& g = grid.gl;
  SharedScratch s;
  struct Case {
    int nnx, nny, nnz;
    bool wide, reversed;
  };
  const Case cases[] = {{2, 1, 2, false, false}, {1, 2, 4, false, true}, {4, 1, 1, true, false},
                        {2, 2, 2, true, true}, {1, 1, 1, false, false}};
  int frame = 0;
  for (const Case& c : cases) {
    // The frame number doubles as the case number, which gives each case files of its own.
    SCOPED_TRACE(frame);
    FileImage ts = image_of_grid(9, c.nnx, c.nny, c.nnz);
    ts.erupta = 0.625;
    write_on_zero(s.stem("in") + "_t" + cnum(frame), fieldtest::encode(ts, c.wide, c.reversed));
    FileImage vs = image_of_grid(409, c.nnx, c.nny, c.nnz);
    vs.erupta = 0.375;
    write_on_zero(s.stem("in") + "_vp" + cnum(frame), fieldtest::encode(vs, c.wide, c.reversed));

    FArray<double, 4> t(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
    int istep = 0;
    double time = 0, bott = 0, erupta = 0;
    testing::internal::CaptureStdout();
    read_scalar_field(s.stem("in"), "_t", frame, t, istep, time, bott, erupta, -1.0, false);
    // The vector read below overwrites erupta, so the scalar file's total is kept first. The two
    // files hold different totals, 0.625 and 0.375, to show which one was read.
    const double erupta_t = erupta;
    FArray<double, 5> u(Range{-1, g.nxpn + 1}, Range{-1, g.nypn + 1}, Range{-1, g.nzpn}, Range{1, g.nbpn},
                        Range{1, 4});
    read_vector_field(s.stem("in"), "_vp", frame, u, istep, time, erupta, ::testsupport::walls());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(istep, 40);
    EXPECT_EQ(time, 0.75);
    EXPECT_EQ(bott, 1.5);
    EXPECT_EQ(erupta_t, 0.625);  // each file's erupted total, on every process
    EXPECT_EQ(erupta, 0.375);
    if (mynode_global() == 0) {
      EXPECT_NE(out.find(c.wide ? "Input file is 64-bit" : "Input file is 32-bit"), std::string::npos);
      // The message must appear for a reversed file and must be absent for the others.
      EXPECT_EQ(out.find("Byte reversing input file !") != std::string::npos, c.reversed);
      EXPECT_NE(out.find("Identical input grid"), std::string::npos);
    }
    // A 4-byte file has rounded its values to float, an 8-byte file returns them unchanged; with
    // this expectation the comparisons can be exact.
    auto stored = [&](double v) { return c.wide ? v : static_cast<double>(static_cast<float>(v)); };
    for (int z = 0; z < g.nzpn; ++z)
      for (int y = 0; y < g.nypn; ++y)
        for (int x = 0; x < g.nxpn; ++x) {
          ASSERT_EQ(t(x, y, z, 1), stored(scalar_value(g.ix0 + x, g.iy0 + y, g.iz0 + z, 1)));
          // The velocity rules own the wall-normal velocity on the walls.
          const int gpos[3] = {g.ix0 + x, g.iy0 + y, g.iz0 + z};
          // Component k is left out where the global index along its own axis is 0, for example
          // component 3 in the layer gz = 0. Component 4 is compared at every point.
          for (int k = 1; k <= 4; ++k)
            if (k == 4 || gpos[k - 1] != 0) {
              // The file stores value / 4, so any float rounding happens on the quotient, before
              // the reader multiplies by the scale again.
              ASSERT_EQ(u(x, y, z, 1, k), stored(vector_value(k, g.ix0 + x, g.iy0 + y, g.iz0 + z) / 4) * 4);
            }
        }
    ++frame;
  }
}

TEST(FieldFile, CoarserFileInterpolatesOntoTheRunningGrid) {
  build_box(8, 4, 8);
  const geominfo& g = grid.gl;
  SharedScratch s;
  // A 4x2x4 file of a field linear in the x fraction and in height.
  FileImage im;
  im.magic = 9;
  im.nxtot = 4;
  im.nytot = 2;
  im.nztot = 4;
  im.nnx = 2;
  // Heights are evenly spaced, layer k having its lower face at k / 4 and its centre at (k + 0.5)
  // / 4.
  for (int k = 0; k < 4; ++k) {
    im.ztable.push_back(k / 4.0);
    im.ztable.push_back((k + 0.5) / 4.0);
  }
  im.ztable.push_back(1.0);
  // One coordinate for each of the 4 + 2 + 4 points along x, y and z.
  im.coords.assign(10, 0.0);
  im.size_data();
  // Linear interpolation reproduces a linear function up to rounding, so the expected value
  // between file points can be computed directly.
  auto lin = [](double fx, double h) { return 0.25 + 0.5 * fx + 0.125 * h; };
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) im.at(0, 0, z, y, x) = lin((x + 0.5) / 4, (z + 0.5) / 4);
  // Written with 8-byte words: float rounding would be far larger than the 1e-12 allowed below.
  write_on_zero(s.stem("coarse_c00001"), fieldtest::encode(im, true, false));

  FArray<double, 4> a(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
  int istep = 0;
  double time = 0, bott = 0, erupta = 0;
  testing::internal::CaptureStdout();
  read_scalar_field(s.stem("coarse"), "_c", 1, a, istep, time, bott, erupta, -1.0, false);
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() == 0) { EXPECT_NE(out.find("Different input grid: interpolating"), std::string::npos); }
  for (int z = 0; z < g.nzpn; ++z)
    for (int y = 0; y < g.nypn; ++y)
      for (int x = 0; x < g.nxpn; ++x) {
        const double fx = (g.ix0 + x + 0.5) / 8, h = grid.zg(1, g.iz0 + z);
        // Outside the file's outermost centres, 0.125 and 0.875, the nearest centre's value holds:
        // the first running cell, at 0.0625, takes the value at 0.125.
        const double fxc = std::clamp(fx, 0.125, 0.875);
        double want;
        // At h = 0.0625 and fxc = 0.125 the weight is one half and lin is 0.328125, so 0.6640625
        // is expected.
        if (h < 0.125)  // below the file's lowest centre: blended towards 1 at height 0
          want = h / 0.125 * lin(fxc, 0.125) + (1 - h / 0.125) * 1.0;
        else if (h > 0.875)  // above its highest centre: the highest value
          want = lin(fxc, 0.875);
        else
          want = lin(fxc, h);
        ASSERT_NEAR(a(x, y, z, 1), want, 1e-12) << g.ix0 + x << " " << g.iz0 + z;
      }
}


// The reading modes of the initial temperature take the frame's "_t" file
// and change it as their keyword says (a dimensional run: the file holds
// temperature itself); the frame's step, time and bottom temperature come
// back.
TEST(FieldFile, ReadModesOfTheInitialTemperature) {
  build_box(8, 4, 8);
  const geominfo& g = grid.gl;
  SharedScratch s;
  ::testsupport::walls().bott_val = 1.25;
  const FArray<double, 4> t0 = scalar_field();
  write_scalar_field(s.stem("run"), "_t", 2, cview(t0), 17, 2.5, 0.5, ::testsupport::walls().bott_val);
  writable(control).dimensional_units = true;
  writable(io).use_old_input = true;
  writable(io).input_file = s.stem("run");
  writable(io).input_frame = 2;
  // read+const adds the whole 0.3, while the two random modes may move a value by at most half of
  // it, 0.15.
  writable(init).amp_t = 0.3;
  FArray<double, 5> c(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn}, Range{1, 1});
  FArray<double, 5> f = c;
  // Layer means of the stored field (x and y parts average out exactly).
  auto layer_mean = [](int gz) { return static_cast<double>(0.001 * 3.5 + 0.01 * 1.5 + 0.1 * gz + 1); };
  // read+perturbe heats a square column of the box between two heights.
  writable(init).perturbe_scale = 0.125;
  writable(init).perturbe_rad = 0.25;
  writable(init).perturbe_xy(1) = 0.5;
  writable(init).perturbe_xy(2) = 0.5 * writable(grid).aspect_ratio(2);
  writable(init).perturbe_height(1) = 0.25;
  writable(init).perturbe_height(2) = 0.625;
  // The sides are exclusive; in height the lower limit is left out and the upper one belongs to
  // the column. With an aspect ratio of 1 the x cells 2 to 5 are inside, their centres running
  // from 0.3125 to 0.6875.
  auto heated = [&](int gx, int gy, double z) {
    const double x = grid.aspect_ratio(1) * (gx + 0.5) / grid.nxtot, y = grid.aspect_ratio(2) * (gy + 0.5) / grid.nytot;
    return z > 0.25 && z <= 0.625 && std::abs(x - 0.5) < 0.25 &&
           std::abs(y - init.perturbe_xy(2)) < 0.25;
  };
  // Each mode reads the file into a new array, so no mode sees the change made by the one before.
  for (const char* mode : {"read", "read+const", "read+bm1b", "read+ran", "read_havg", "read+perturbe"}) {
    SCOPED_TRACE(mode);
    writable(init).imode_t = mode;
    FArray<double, 4> t(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
    int istep = 0;
    double time = 0, bott = 0, erupta = 0;
    testing::internal::CaptureStdout();
    init_temp(t, c, f, g.nxpn, g.nypn, g.nzpn, g.nbpn, istep, time, bott, erupta,
              ::testsupport::walls_from_settings());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(istep, 17);
    EXPECT_EQ(time, 2.5);
    EXPECT_EQ(bott, 1.25);
    EXPECT_EQ(erupta, 0.5);
    const std::string m = mode;
    int changed = 0;
    for (int z = 0; z < g.nzpn; ++z)
      for (int y = 0; y < g.nypn; ++y)
        for (int x = 0; x < g.nxpn; ++x) {
          const double v = static_cast<float>(scalar_value(g.ix0 + x, g.iy0 + y, g.iz0 + z, 1)), got = t(x, y, z, 1);
          if (m == "read") {
            ASSERT_EQ(got, v);
          } else if (m == "read+const") {
            ASSERT_EQ(got, v + 0.3);
          } else if (m == "read+bm1b") {
            const double pi = std::numbers::pi;
            // The added wave has a fixed amplitude of 0.01 and does not use amp_t. It is half a
            // cosine wave across the 4 cells in y and half a sine wave in height.
            ASSERT_NEAR(got, v + 0.01 * std::cos(pi * (g.iy0 + y + 0.5) / 4) * std::sin(pi * g.z(1, z)), 1e-15);
          } else if (m == "read+perturbe") {
            ASSERT_EQ(got, heated(g.ix0 + x, g.iy0 + y, g.z(1, z)) ? v + 0.125 : v) << g.ix0 + x << " " << g.iy0 + y;
          } else if (m == "read+ran") {
            ASSERT_LE(std::abs(got - v), 0.15 + 1e-12);
            // The stored values are all 1 or more, so this bound is v itself and no point may
            // rise.
            ASSERT_LE(got, std::max(v, 1.0));
          } else {
            // The random part may reach 0.15 either way; the extra 1e-6 covers the float rounding
            // of the stored values.
            ASSERT_NEAR(got, layer_mean(g.iz0 + z), 0.15 + 1e-6);
          }
          changed += got != v;
        }
    // read+ran keeps a value of 1 or more from growing: only draws below 0 change it.
    if (m == "read+ran") { EXPECT_GT(changed, 0); }
    if (m == "read_havg") { EXPECT_GT(changed, g.nxpn * g.nypn * g.nzpn / 2); }
    if (m == "read+perturbe") {
      // The heated column may miss a process's part of the grid altogether, so the count is summed
      // over all processes before it is tested. The upper limit is a quarter of the 256 points,
      // 64.
      int total = changed;
      gisum(&total, 1, g);
      EXPECT_GT(total, 0);
      EXPECT_LT(total, grid.nxtot * grid.nytot * grid.nztot / 4);
    }
  }
  // These settings are global and would otherwise make later tests in this program run as
  // dimensional or read old files.
  writable(control).dimensional_units = false;
  writable(io).use_old_input = false;
}

// The reading modes of the initial composition and melt take the frame's
// "_c" and "_f" files as they stand (no clipping, no melt taken from the
// composition); the composition's mass mean follows from what was read.
TEST(FieldFile, ReadModesOfCompositionAndMelt) {
  build_box(8, 4, 8);
  const geominfo& g = grid.gl;
  SharedScratch s;
  const FArray<double, 4> stored = scalar_field();
  FArray<double, 4> stored_f(stored.bounds());
  // The melt file holds half the composition, so a reader that took the wrong file, or derived
  // melt from composition, would not match.
  for (std::size_t k = 0; k < stored.size(); ++k) stored_f.flat(k) = 0.5 * stored.flat(k);
  write_scalar_field(s.stem("run"), "_c", 4, cview(stored), 9, 1.5, 0.25, ::testsupport::walls().bott_val);
  write_scalar_field(s.stem("run"), "_f", 4, cview(stored_f), 9, 1.5, 0.5, ::testsupport::walls().bott_val);
  writable(io).use_old_input = true;
  writable(io).input_file = s.stem("run");
  writable(io).input_frame = 4;
  writable(comppars).imode_comp = "read";
  writable(meltstuff).imode_melt = "read";
  ASSERT_EQ(initial_composition_problem().text, "");
  ASSERT_EQ(initial_melt_problem(), "");
  FArray<double, 4> comp(stored.bounds()), temp(stored.bounds()), dens(stored.bounds()), fmelt(stored.bounds());
  temp.fill(0.5);
  dens.fill(1.0);
  // Both totals start from values that differ from those in the files, 0.25 and 0.5, so the checks
  // pass only if the reads set them.
  double erupta_c = 0, erupta_f = 1;
  testing::internal::CaptureStdout();
  init_comp(comp, temp, dens, g.nxpn, g.nypn, g.nzpn, g.nbpn, 0.0, erupta_c);
  init_melt(fmelt, comp, temp, g.nxpn, g.nypn, g.nzpn, g.nbpn, meltstuff.imode_melt, 0.1, erupta_f);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(erupta_c, 0.25);  // the erupted totals the frame's files hold
  EXPECT_EQ(erupta_f, 0.5);
  double sum = 0, vol = 0;
  for (int z = 0; z < g.nzpn; ++z)
    for (int y = 0; y < g.nypn; ++y)
      for (int x = 0; x < g.nxpn; ++x) {
        const double v = scalar_value(g.ix0 + x, g.iy0 + y, g.iz0 + z, 1);
        // Values above 1, up to 1.737 at the last point, must come back uncut.
        ASSERT_EQ(comp(x, y, z, 1), static_cast<float>(v));
        ASSERT_EQ(fmelt(x, y, z, 1), static_cast<float>(0.5 * v));
        ASSERT_EQ(temp(x, y, z, 1), 0.5);
        // The density is 1 everywhere, so the mass mean equals the volume mean that is summed here
        // over owned points and then over all processes.
        sum += comp(x, y, z, 1) * g.dvol(x, y, z);
        vol += g.dvol(x, y, z);
      }
  grsum(&sum, 1, g);
  grsum(&vol, 1, g);
  EXPECT_NEAR(comppars.basalt_mean, sum / vol, 1e-12);
  writable(io).use_old_input = false;
  // A default-constructed settings object supplies the original modes, so later tests do not start
  // in read mode.
  writable(comppars).imode_comp = comppars_t{}.imode_comp;
  writable(meltstuff).imode_melt = meltstuff_t{}.imode_melt;
}

}  // namespace
}  // namespace orv
