// Decomposition, process layout, grid-record allocation and the field-size
// helpers, on one process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_setup_fixture.hpp"
#include "parallel/decompose.hpp"
#include "parallel/virtual_grid.hpp"
#include "parallel/field_sizes.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// One input with its expected layout. The product of cx, cy, cz and cb equals ncpus in each row,
// so a new row must keep that.
struct DecompCase {
  int nx, ny, nz, nb, ncpus;
  bool yinyang;
  int cx, cy, cz, cb;
};

TEST(ParallelDecompose, SplitsByHalving) {
  // Each halving goes to the direction with the most cells per process. For 256x1x64 on 8, x goes
  // 256, 128, 64, ties with z and is still halved to 32, which gives 8, 1, 1. With 64x1x32 on 2048
  // every process ends up with one cell.
  const std::vector<DecompCase> cases = {
      {64, 64, 64, 1, 8, false, 2, 2, 2, 1},      // x, then y, then z
      {256, 1, 64, 1, 8, false, 8, 1, 1, 1},      // tie 64/64 goes to x
      {64, 1, 32, 1, 2048, false, 64, 1, 32, 1},  // single cells
      {32, 32, 32, 1, 1, false, 1, 1, 1, 1},
      {16, 48, 32, 2, 2, true, 1, 1, 1, 2},  // Yin-Yang: blocks first
      {16, 48, 32, 2, 4, true, 1, 1, 2, 2},  // then z
      {16, 48, 32, 2, 8, true, 2, 2, 1, 2},  // then one 2x2 split in x and y
      {16, 48, 32, 2, 16, true, 2, 2, 2, 2},  // the rest in z
  };
  for (const auto& c : cases) {
    // The decomposition reads this flag from the global control state, not from an argument, so it
    // has to be set before the call.
    writable(control).yinyang = c.yinyang;
    int cx, cy, cz, cb;
    parallel_decompose(c.nx, c.ny, c.nz, c.nb, c.ncpus, cx, cy, cz, cb);
    EXPECT_EQ(cx, c.cx) << c.nx << "x" << c.ny << "x" << c.nz << " on " << c.ncpus;
    EXPECT_EQ(cy, c.cy) << c.nx << "x" << c.ny << "x" << c.nz << " on " << c.ncpus;
    EXPECT_EQ(cz, c.cz) << c.nx << "x" << c.ny << "x" << c.nz << " on " << c.ncpus;
    EXPECT_EQ(cb, c.cb) << c.nx << "x" << c.ny << "x" << c.nz << " on " << c.ncpus;
  }
  // The flag outlives this test, so it is put back for the cases that follow.
  writable(control).yinyang = false;
}

TEST(ParallelDecompose, Errors) {
  writable(control).yinyang = false;
  int a, b, c, d;
  EXPECT_ENDS_RUN(parallel_decompose(64, 64, 64, 1, 6, a, b, c, d), "ERROR: check #cores is power of 2");
  // Ten halvings are needed. After nine, x is down from 96 to 3 and z from 32 to 2; x is still the
  // larger, but 3 is odd.
  EXPECT_ENDS_RUN(parallel_decompose(96, 1, 32, 1, 1024, a, b, c, d), "ERROR: nx not enough powers of 2");
  EXPECT_ENDS_RUN(parallel_decompose(4, 3, 1, 1, 4, a, b, c, d), "ERROR: ny not enough powers of 2");
  // z is halved once, from 6 to 3. It is then still larger than x and y, and cannot be halved
  // again.
  EXPECT_ENDS_RUN(parallel_decompose(2, 2, 6, 1, 4, a, b, c, d), "ERROR: nz not enough powers of 2");
  // The expected text is a regular expression: the brackets hold literal exclamation marks, and "
  // +" accepts whatever padding the numbers get. 16 processes face 2 * 2 * 2 = 8 points.
  EXPECT_ENDS_RUN(parallel_decompose(2, 2, 2, 1, 16, a, b, c, d),
                  "^ ERROR: More cpus than points [!][!] +16 +8\n");
  EXPECT_ENDS_RUN(parallel_decompose(2, 2, 2, 1, 0, a, b, c, d), "ERROR: check #cores is power of 2");
}

TEST(FillNodenoBcs, CoordinatesOffsetsAndSides) {
  geominfo g;
  g.nnx = 2;
  g.nny = 2;
  g.nnz = 2;
  g.nnb = 1;
  g.nxpn = g.nypn = g.nzpn = 4;
  g.nbpn = 1;
  // Rank = x + 2 * y + 4 * z in this 2x2x2 layout, so 5 = 1 + 0 + 4.
  g.me = 5;  // x fastest: (1, 0, 1)
  allocate_geominfo(g);
  fill_nodeno_bcs(g);
  EXPECT_EQ(g.nodeno(1, 1, 1, 0), 7);
  EXPECT_EQ(g.nodeno(0, 1, 0, 0), 2);
  EXPECT_EQ(g.myxc, 1);
  EXPECT_EQ(g.myyc, 0);
  EXPECT_EQ(g.myzc, 1);
  // An offset is the process coordinate times the local cell count: 1 * 4 in x and z, 0 * 4 in y.
  EXPECT_EQ(g.ix0, 4);
  EXPECT_EQ(g.iy0, 0);
  EXPECT_EQ(g.iz0, 4);
  EXPECT_FALSE(g.xmside);
  EXPECT_TRUE(g.xpside);
  EXPECT_TRUE(g.ymside);
  EXPECT_FALSE(g.ypside);
  EXPECT_FALSE(g.bot);
  EXPECT_TRUE(g.top);
}

TEST(SetupVirtualGrid, OneProcessReport) {
  gridtest::reset();
  writable(grid).nxtot = 64;
  writable(grid).nytot = 32;
  writable(grid).nztot = 16;
  writable(grid).nbtot = 1;
  writable(control).yinyang = false;
  testing::internal::CaptureStdout();
  setup_virtual_grid();
  const std::string out = testing::internal::GetCapturedStdout();
  // On one process the report leaves out the rows with the cores and cells per direction.
  EXPECT_EQ(out,
            " Parallel decomposition - finest grid\n"
            "    total nx,ny,nz,nb   :     64    32    16     1\n"
            "           .....# cores :     1\n"
            "       TOTAL GRID CELLS :      32768\n");
  const geominfo& gl = grid.gl;
  EXPECT_EQ(gl.nnx * gl.nny * gl.nnz * gl.nnb, 1);
  EXPECT_EQ(grid.gl.nxpn, 64);
  EXPECT_EQ(grid.gl.nypn, 32);
  EXPECT_EQ(grid.gl.nzpn, 16);
  EXPECT_EQ(grid.gl.nbpn, 1);
  EXPECT_EQ(grid.nppnf, 32768);
  // Scalar fields have one ghost on both sides of x, y and z, as in 64 + 2 = 66. The
  // four-component field has one more point in x and y, hence 67 and 35.
  EXPECT_EQ(grid.nppn2f, 66 * 34 * 18);
  EXPECT_EQ(grid.nvppnf, 4 * 67 * 35 * 18);
  EXPECT_EQ(gl.nodeno(0, 0, 0, 0), 0);
  EXPECT_TRUE(gl.finest_grid);
  EXPECT_TRUE(gl.xmside && gl.xpside && gl.ymside && gl.ypside && gl.top && gl.bot);
}

TEST(SetupVirtualGrid, CountBelowOne) {
  gridtest::reset();
  writable(grid).nztot = 0;
  EXPECT_ENDS_RUN(setup_virtual_grid(), "ERROR: #points in each direction must be >=1 !");
}

// 2048 * 2048 * 1024 is 2^32 cells. In the second call the 2^30 cells would still fit, but four
// components with ghosts, 4 * 1027 * 1027 * 1026, do not.
TEST(SetupVirtualGrid, CountsBeyondThirtyTwoBits) {
  gridtest::reset();
  writable(grid).nxtot = writable(grid).nytot = 2048;
  writable(grid).nztot = 1024;
  writable(grid).nbtot = 1;
  EXPECT_ENDS_RUN(setup_virtual_grid(), "ERROR: too many grid cells for 32-bit cell counts: +2048 +2048 +1024 +1\n");
  EXPECT_ENDS_RUN(nvppoints(1024, 1024, 1024, 1), "ERROR in nvppoints: field too large for 32-bit counts");
}

TEST(GeominfoAlloc, ShapesAndRepeat) {
  writable(control).spherical = writable(control).yinyang = false;
  geominfo g;
  g.nxpn = 4;
  g.nypn = 3;
  g.nzpn = 2;
  g.nnx = g.nny = g.nnz = g.nnb = 1;
  allocate_geominfo(g);
  EXPECT_TRUE(g.allocated);
  EXPECT_FALSE(g.sinth.allocated());
  EXPECT_FALSE(g.wtv_x.allocated());
  EXPECT_EQ(g.yy_ixgmin.lbound(1), -1);
  EXPECT_EQ(g.yy_ixgmin.ubound(1), 3);
  EXPECT_EQ(g.dvol.ubound(3), 2);
  EXPECT_EQ(g.nodeno.size(), 1u);
  // The data pointer shows whether the second call leaves the storage alone; a new allocation
  // would also lose the values held in it.
  const double* before = g.dz.data();
  allocate_geominfo(g);  // already allocated: the arrays stay
  EXPECT_EQ(g.dz.data(), before);
  deallocate_geominfo(g);
  EXPECT_FALSE(g.allocated);
  EXPECT_FALSE(g.dz.allocated());

  // The flags are read at allocation time, so the record has to be released first before the
  // spherical and Yin-Yang arrays can appear in it.
  writable(control).spherical = writable(control).yinyang = true;
  allocate_geominfo(g);
  EXPECT_TRUE(g.sinth.allocated());
  EXPECT_EQ(g.wtv_y.ubound(6), 4);
  EXPECT_EQ(g.ixghost.ubound(3), 3);
  deallocate_geominfo(g);
  writable(control).spherical = writable(control).yinyang = false;
}

TEST(FieldSizes, Helpers) {
  EXPECT_EQ(ngridpoints(4, 4, 4, 1), 216);
  // 4 * 7 * 7 * 6: four components, three extra points in x and y, two in z.
  EXPECT_EQ(nvppoints(4, 4, 4, 1), 1176);
  // power_of_2 gives the largest power not above its argument, with 1 for 0. factors_of_2 gives
  // the power of two that divides it: 96 = 32 * 3.
  EXPECT_EQ(power_of_2(1000), 512);
  EXPECT_EQ(power_of_2(1024), 1024);
  EXPECT_EQ(power_of_2(0), 1);
  EXPECT_EQ(factors_of_2(96), 32);
  EXPECT_EQ(factors_of_2(1), 1);
}

}  // namespace
}  // namespace orv
