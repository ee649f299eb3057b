// Grid set-up under mpirun: the process layout and its report on every
// process count, and the layout-independent totals of the global grid.
// mpi-procs: 1 2 4 8 16
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/format.hpp"
#include "grid_setup_fixture.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

int nprocs() { return numnodes_global(); }

using gridtest::build;

// The decomposition report for the given totals, layout and per-process counts.
std::string report(bool yinyang, const int tot[4], const int nn[4], const int pn[4], int cells) {
  std::string r = " Parallel decomposition - finest grid\n";
  if (yinyang) r += "    yinyang set to b first then xy then z\n";
  r += fformat("(a,4i6)", "    total nx,ny,nz,nb   : ", tot[0], tot[1], tot[2], tot[3]);
  r += fformat("(a,i5)", "           .....# cores : ", nprocs());
  if (nprocs() > 1) {
    r += fformat("(a,4i6)", "    ncores x,y,z,b      : ", nn[0], nn[1], nn[2], nn[3]);
    r += fformat("(a,4i6)", "    nxpn,nypn,nzpn,nbpn : ", pn[0], pn[1], pn[2], pn[3]);
  }
  r += fformat("(a,i10)", "       TOTAL GRID CELLS : ", cells);
  return r;
}

// Column areas of one layer of processes and volumes of all processes add
// up to the totals.
void expect_totals_from_records() {
  const geominfo& gl = grid.gl;
  double s[2] = {0, 0};
  for (int j = 0; j < gl.nypn; ++j)
    for (int i = 0; i < gl.nxpn; ++i) {
      if (gl.myzc == 0) s[0] += gl.darea(i, j) * gl.nbpn;
      for (int k = 0; k < gl.nzpn; ++k) s[1] += gl.dvol(i, j, k) * gl.nbpn;
    }
  grsum(s, 2, gl);
  EXPECT_NEAR(s[0], grid.garea, 1e-12 * grid.garea);
  EXPECT_NEAR(s[1], grid.gvolume, 1e-12 * grid.gvolume);
  EXPECT_EQ(numnodes(gl.comm_mesh), nprocs());
  EXPECT_EQ(mynode(gl.comm_mesh), mynode_global());
}

TEST(GridLayout, CartesianCube) {
  gridtest::reset();
  writable(grid).nxtot = writable(grid).nytot = writable(grid).nztot = 64;
  const std::string out = build();
  // x, then y, then z are halved.
  const int p = nprocs();
  const int nnx = p >= 16 ? 4 : p >= 2 ? 2 : 1, nny = p >= 4 ? 2 : 1, nnz = p >= 8 ? 2 : 1;
  const int tot[4] = {64, 64, 64, 1}, nn[4] = {nnx, nny, nnz, 1}, pn[4] = {64 / nnx, 64 / nny, 64 / nnz, 1};
  if (mynode_global() == 0) {
    EXPECT_EQ(out.substr(0, out.find(" Vertical")).substr(39), report(false, tot, nn, pn, 262144));
  }
  if (p == 8) {
    EXPECT_EQ(grid.gl.nxpn, 32);
    EXPECT_EQ(grid.gl.nypn, 32);
    EXPECT_EQ(grid.gl.nzpn, 32);
  }
  expect_totals_from_records();
  // The process slice of the vertical levels.
  for (int k = -1; k <= grid.gl.nzpn; ++k) EXPECT_EQ(grid.zl(1, k), grid.zg(1, grid.gl.iz0 + k));
}

TEST(GridLayout, TwoDimensionalBox) {
  gridtest::reset();
  writable(grid).nxtot = 256;
  writable(grid).nytot = 1;
  writable(grid).nztot = 64;
  writable(grid).aspect_ratio(1) = 4;
  const std::string out = build();
  // 64 against 64 goes to x: x is split up to 8 processes, then z.
  const int p = nprocs();
  const int nnx = p >= 8 ? 8 : p, nnz = p / nnx;
  const int tot[4] = {256, 1, 64, 1}, nn[4] = {nnx, 1, nnz, 1}, pn[4] = {256 / nnx, 1, 64 / nnz, 1};
  if (mynode_global() == 0) {
    EXPECT_EQ(out.substr(0, out.find(" Vertical")).substr(39), report(false, tot, nn, pn, 16384));
  }
  expect_totals_from_records();
  EXPECT_DOUBLE_EQ(grid.gl.dy, grid.gl.dx);
}

TEST(GridLayout, YinYangShell) {
  gridtest::reset();
  writable(grid).shape = "yinyang";
  writable(grid).nxtot = 16;
  writable(grid).nztot = 16;
  const std::string out = build();
  // Blocks first, then z once, then one 2x2 split in x and y, then z.
  const int p = nprocs();
  int nn[4] = {1, 1, 1, 1};
  if (p >= 2) nn[3] = 2;
  if (p == 4) nn[2] = 2;
  if (p >= 8) nn[0] = nn[1] = 2;
  if (p == 16) nn[2] = 2;
  const int tot[4] = {16, 48, 16, 2}, pn[4] = {16 / nn[0], 48 / nn[1], 16 / nn[2], 2 / nn[3]};
  const std::string head = out.substr(0, out.find("   Spherical patch"));
  if (mynode_global() == 0) {
    EXPECT_EQ(head.substr(39), report(true, tot, nn, pn, 16 * 48 * 16 * 2));
    // The totals are the same on every process count.
    EXPECT_NE(out.find("   Surface area / (4pi) =   0.999596\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   Global volume / ideal =  0.999485\n"), std::string::npos) << out;
  }
  expect_totals_from_records();
}

// Error of the decomposition that needs more than one process; run by the
// program test grid_errors.sh with ORVANE_GRID_ERROR_CASE set.
TEST(GridErrors, TooManyCpus) {
  if (std::getenv("ORVANE_GRID_ERROR_CASE") == nullptr) GTEST_SKIP();
  gridtest::reset();
  writable(grid).nxtot = 2;
  writable(grid).nytot = 1;
  writable(grid).nztot = 1;
  check_geom();
  grid_generation();
  ADD_FAILURE() << "the run should have ended";
}

}  // namespace
}  // namespace orv
