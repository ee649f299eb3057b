// One-process tests of the file layer: byte reversal and width conversion,
// numbered file names, the continuation search, the output-switch
// reconciliation, and the refusal of damaged field files with their name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "conditions/check_bcs.hpp"
#include "field_file_layout.hpp"
#include "output_test_support.hpp"
#include "output/field_file.hpp"
#include "output/field_read.hpp"
#include "output/io_settings.hpp"
#include "output/raw_file.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(RawFile, ByteReversalAndWidthConversion) {
  unsigned char b[16];
  for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i);
  // Any length other than 8 reverses 4-byte items.
  for (int len : {2, 4, 16}) {
    unsigned char c[16];
    std::memcpy(c, b, 16);
    byte_reversen(4, c, len);
    // The count is in items, so four items of 4 bytes cover the whole buffer. Item 0 becomes 3, 2,
    // 1, 0 and item 3 becomes 15, 14, 13, 12, which puts 12 in the last byte.
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[15], 12);
  }
  unsigned char c[16];
  std::memcpy(c, b, 16);
  byte_reversen(2, c, 8);
  EXPECT_EQ(c[0], 7);
  EXPECT_EQ(c[8], 15);

  // Both values lie far outside the float range of about 3.4e38, so narrowing has to give an
  // infinity that keeps the sign.
  const double big[2] = {1e300, -1e300};
  float f[2];
  r64_to_32bit(big, f, 2);
  EXPECT_EQ(f[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(f[1], -std::numeric_limits<float>::infinity());
  // This is 2^32 + 1. Integer narrowing keeps the low 32 bits and does not saturate, so 1 is left.
  const std::int64_t wide = 4294967297LL;
  std::int32_t narrow;
  i64_to_32bit(&wide, &narrow, 1);
  EXPECT_EQ(narrow, 1);

  // Widening in place: the 32-bit values sit at the start of the 64-bit buffer.
  double buf[3];
  const float in[3] = {1.5f, -2.25f, 3.0f};
  std::memcpy(buf, in, sizeof in);
  // Output 0 takes 8 bytes and covers inputs 0 and 1, so the conversion must not overwrite -2.25
  // before reading it. All three inputs are exact in single precision, which allows exact
  // comparison.
  r32_to_64bit(buf, buf, 3);
  EXPECT_EQ(buf[0], 1.5);
  EXPECT_EQ(buf[1], -2.25);
  EXPECT_EQ(buf[2], 3.0);
  std::int64_t ib[2];
  // The negative value checks that the sign is extended into the upper half of the wide word.
  const std::int32_t iin[2] = {-7, 9};
  std::memcpy(ib, iin, sizeof iin);
  i32_to_64bit(ib, ib, 2);
  EXPECT_EQ(ib[0], -7);
  EXPECT_EQ(ib[1], 9);
}

TEST(RawFile, WritingAnewLeavesNoBytesOfALongerOldFile) {
  ::testsupport::ScratchDir d;
  const std::string name = d.file("raw");
  ::testsupport::write_file(name, std::string(100, 'x'));
  // Mode 2 must drop the 100 old bytes on opening. If they stayed, the file would still be 100
  // bytes long after the 3-byte write.
  const int fd = copen(name, 2);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(cwrite(fd, "abc", 3), 3);
  EXPECT_EQ(file_length(fd), 3);
  EXPECT_EQ(cclose(fd), 0);
  EXPECT_EQ(::testsupport::read_file(name), "abc");
}

TEST(FieldFileName, StemSuffixAndFiveDigits) {
  // Trailing blanks are cut from both the stem and the suffix, and the frame number is padded with
  // zeros to five digits.
  EXPECT_EQ(numbered_file_name("output   ", "_t    ", 12), "output_t00012");
  EXPECT_EQ(numbered_file_name("out", "_vp", 99999), "out_vp99999");
  EXPECT_ENDS_RUN(numbered_file_name("out", "_t", 100000), "frame number 100000");
  // 95 characters of stem, 2 of suffix and 5 digits make 102, over the limit of 99.
  EXPECT_ENDS_RUN(numbered_file_name(std::string(95, 's'), "_t", 1), "longer than 99 characters");
}

TEST(ContinuationSearch, HighestTemperatureFrame) {
  ::testsupport::ScratchDir d;
  geominfo one;
  one.nnodes = 1;
  const std::string stem = d.file("run");
  // -1 means that no frame exists, which keeps it distinct from frame 0, a valid result below.
  EXPECT_EQ(ifile_search(stem, one), -1);
  ::testsupport::write_file(stem + "_tra00020", "x");  // a tracer file alone is no frame
  ::testsupport::write_file(stem + "_t00017.tmp", "x");  // nor is an unfinished one
  EXPECT_EQ(ifile_search(stem, one), -1);
  ::testsupport::write_file(stem + "_t00000", "x");
  EXPECT_EQ(ifile_search(stem, one), 0);
  ::testsupport::write_file(stem + "_t00003", "x");
  ::testsupport::write_file(stem + "_t00017", "x");
  ::testsupport::write_file(d.file("other_t00050"), "x");
  // The result is the highest number present, not a count or the first gap: frames 0, 3 and 17
  // give 17. Frame 50 belongs to another stem and is ignored.
  EXPECT_EQ(ifile_search(stem, one), 17);
}

TEST(CheckIo, ClearsSwitchesOfPhysicsThatIsOff) {
  // The settings are global, so both records go back to their defaults before the switches under
  // test are set.
  writable(io) = io_t{};
  writable(control) = control_t{};
  writable(io).g_write = true;
  writable(io).tra_write = true;
  writable(io).vp_write = true;
  writable(control).tracers = true;
  writable(tracerstuff).traceelement_hpe = false;
  writable(io).hpe_write = true;
  check_io();
  EXPECT_TRUE(io.topo_write);
  EXPECT_TRUE(io.tra_write);
  EXPECT_FALSE(io.hpe_write);
  EXPECT_TRUE(io.vp_write);
  EXPECT_TRUE(io.use_old_output && io.use_old_input && !io.use_hdf_output && !io.use_hdf_input);
  // Only tracers changes between the two calls. tra_write survived the first one, so its clearing
  // here comes from this switch alone.
  writable(control).tracers = false;
  check_io();
  EXPECT_FALSE(io.tra_write);
  // No run computes the poloidal potential: its switch is always cleared.
  writable(io).w_write = true;
  check_io();
  EXPECT_FALSE(io.w_write);
  writable(io) = io_t{};
  // The geoid kernels start at degree 1.
  writable(io).save_file_framestep = 1;
  writable(control).geoid_kernel_mode = true;
  writable(io).lmax = 0;
  EXPECT_EQ(io_option_error(), "ERROR: geoid_kernel_mode needs lmax of at least 1");
  writable(io).lmax = 1;
  EXPECT_EQ(io_option_error(), "");
  writable(control).geoid_kernel_mode = false;
}

// Damaged files: each is refused with the file named, before anything is
// sized from its header.
class DamagedFieldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport_mpi::build_box(8, 1, 4);
    fieldtest::FileImage im;
    im.nxtot = 8;
    im.nztot = 4;
    for (int k = 0; k < 4; ++k) {
      im.ztable.push_back(grid.zg(0, k));
      im.ztable.push_back(grid.zg(1, k));
    }
    // Four pairs and this last entry make the 2*4+1 = 9 values of the table. The coordinates below
    // number 8+1+4 = 13.
    im.ztable.push_back(grid.zg(0, 4));
    im.coords.assign(13, 0.0);
    im.size_data();
    // The file has 38 header words and 32 data words of 4 bytes, 280 bytes in all. The damaged
    // variants are cut or patched from this copy.
    good_ = fieldtest::encode(im, false, false);
    field_.allocate(Range{-1, 8}, Range{-1, 1}, Range{-1, 4}, Range{1, 1});
  }
  // Writes the bytes under the name of frame 1 and reads them back, so the file on disk is
  // replaced at each call.
  void read(const std::string& bytes) {
    ::testsupport::write_file(dir_.file("bad_t00001"), bytes);
    int istep;
    double time, bott, erupta;
    read_scalar_field(dir_.file("bad"), "_t", 1, field_, istep, time, bott, erupta, -1.0, true,
                      &::testsupport::walls());
  }
  ::testsupport::ScratchDir dir_;
  std::string good_;
  FArray<double, 4> field_;
};

TEST_F(DamagedFieldFile, RefusedWithTheirName) {
  const std::string name = testsupport::literal(dir_.file("bad_t00001"));
  // This read must succeed, so that the refusals below can be put down to the damage alone.
  read(good_);  // the undamaged file reads
  std::string wrong_magic = good_;
  wrong_magic[0] = 77;
  std::string over = good_;
  const std::int32_t huge = 1 << 20;
  std::memcpy(&over[4], &huge, 4);  // nxtot far beyond the data
  std::string zero = good_;
  const std::int32_t none = 0;
  std::memcpy(&zero[12], &none, 4);  // nztot 0
  // Dropping the last 4 bytes leaves the header whole but the file at 276 bytes instead of 280, so
  // the size comparison refuses it. Cuts at 30 and 5 bytes end inside the header, where a read
  // itself falls short.
  const struct {
    std::string bytes, message;
  } cases[] = {
      {good_.substr(0, good_.size() - 4), "header announces"},
      {good_.substr(0, 30), "ERROR in reading from the file: read"},
      {good_.substr(0, 5), "ERROR in reading from the file: read"},
      {wrong_magic, "Input file type not recognised"},
      {over, "header announces"},
      {zero, "claims nztot = 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_ENDS_RUN(read(c.bytes), c.message + ".*" + name);
  }
  // The fixture's read() creates its file first, so a missing file needs a direct call to the
  // reader.
  auto read_missing = [&] {
    int istep;
    double time, bott, erupta;
    read_scalar_field(dir_.file("missing"), "_t", 1, field_, istep, time, bott, erupta, -1.0, true,
                      &::testsupport::walls());
  };
  EXPECT_ENDS_RUN(read_missing(), "File not found.*missing_t00001");
}

}  // namespace
}  // namespace orv
