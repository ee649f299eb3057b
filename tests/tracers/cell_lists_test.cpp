// Per-cell tracer lists on one process: the cell of a tracer on walls,
// faces and the domain's far side, the three groups by type code and their
// order, the order of a cell's tracers by their content (also where values
// differ only in their last bits), the cell masses, the count-range line, and the supercell pooling
// of a box two cells wide that stays inside the sub-block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

using tracertest::Box;

// A 4 x 4 x 4 unit box whose store is then emptied for hand-placed tracers.
class CellLists : public testing::Test {
 protected:
  void SetUp() override {
    tracertest::start(Box{4, 4, 4, false}, ts, [] {
      writable(tracerstuff).imode_tra = "even";
      writable(tracerstuff).ntracers = 8;
    });
    ts.ntrl(1) = 0;
  }
  int put(double x, double y, double z, double type, double mass = 1.0) {
    const int i = ++ts.ntrl(1);
    double* r = ts.record(i, 1);
    r[0] = x, r[1] = y, r[2] = z;
    r[tracerstuff.typepos - 1] = type;
    r[tracerstuff.masspos - 1] = mass;
    return i;
  }
  std::vector<int> list(const celltracerinfo& c) {
    std::vector<int> l;
    for (int k = 1; k <= c.n; ++k) l.push_back(c.tranum(k));
    return l;
  }
  TracerStore ts;
};

TEST_F(CellLists, CellOfATracerOnWallsFacesAndTheFarSide) {
  const double wall1 = grid.zl(0, 1), top = grid.zl(0, 4), w = grid.domain_width(1);
  struct Case {
    double x, y, z;
    int ix, iy, iz;
  };
  const Case cases[] = {
      {0.3, 0.3, wall1, 1, 1, 0},    // on the wall between layers 0 and 1: the layer below
      {0.5, 0.25, 0.6, 2, 1, 2},     // on the faces x = 2 dx, y = dy: the cells above
      {w, w, top + 0.1, 3, 3, 3},    // far side and above the top wall: the last cells
      {0.0, 0.0, -0.1, 0, 0, 0},     // below the lowest wall: the lowest layer
  };
  for (const Case& c : cases) {
    const double r[3] = {c.x, c.y, c.z};
    const TracerCell k = tracer_cell(r);
    EXPECT_EQ(k.ix, c.ix) << c.x;
    EXPECT_EQ(k.iy, c.iy) << c.y;
    EXPECT_EQ(k.iz, c.iz) << c.z;
  }
}

TEST_F(CellLists, ContentOrderAtOnePositionIgnoresTheLastBits) {
  // A tracer and the copy made from it share their position; their types,
  // equal in exact arithmetic, differ in the last bit depending on the
  // layout that computed them. Which comes first must not depend on that
  // bit: the masses tell them apart.
  const double t = 0.00999844181878394, t_up = std::nextafter(t, 1.0);
  for (const bool swapped : {false, true}) {
    ts.ntrl(1) = 0;
    const int heavy = put(0.3, 0.3, 0.3, swapped ? t_up : t, 1.3e-6);
    const int light = put(0.3, 0.3, 0.3, swapped ? t : t_up, 2.3e-10);
    testing::internal::CaptureStdout();
    link_tracers_to_cells(ts, false);
    testing::internal::GetCapturedStdout();
    const celltracerinfo& cell = ts.celltra(1, 1, 1, 1);
    EXPECT_EQ(content_order(ts, cell, 1, cell.n, 1), (std::vector<int>{light, heavy})) << swapped;
  }
}

TEST_F(CellLists, GroupsByTypeInRecordOrderWithCellMasses) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // One cell: other, molten, solid, other, solid, molten.
  const int a = put(0.1, 0.1, 0.1, 4.0, 0.5), b = put(0.1, 0.1, 0.1, 3.0), c = put(0.1, 0.1, 0.1, 1.0),
            d = put(0.1, 0.1, 0.1, nan), e = put(0.1, 0.1, 0.1, 0.0), f = put(0.1, 0.1, 0.1, 2.0);
  // Another cell: 1.5, 3.5 and a deleted record count as other.
  put(0.6, 0.6, 0.6, 1.5, 0.25);
  put(0.6, 0.6, 0.6, 3.5, 0.25);
  put(0.6, 0.6, 0.6, -999.0, 0.25);
  testing::internal::CaptureStdout();
  link_tracers_to_cells(ts, false);
  const std::string out = testing::internal::GetCapturedStdout();

  const celltracerinfo& one = ts.celltra(0, 0, 0, 1);
  EXPECT_EQ(one.nsolidbshz, 2);
  EXPECT_EQ(one.nmoltenbshz, 2);
  EXPECT_EQ(one.nother, 2);
  EXPECT_EQ(one.n, 6);
  EXPECT_DOUBLE_EQ(one.mass, 5.5);
  // Solid in record order, molten brought forward by exchanges.
  EXPECT_EQ(list(one), (std::vector<int>{c, e, b, f, d, a}));
  // In the order of their content: one position, so by mass (the lightest,
  // a, first), then by type (not a number last), whatever the record numbers.
  EXPECT_EQ(content_order(ts, one, 1, one.n, 1), (std::vector<int>{a, e, c, f, b, d}));
  const celltracerinfo& two = ts.celltra(2, 2, 2, 1);
  EXPECT_EQ(two.nother, 3);
  EXPECT_DOUBLE_EQ(two.mass, 0.75);
  // Empty interior cells and ghosts: no list, counts 0.
  EXPECT_EQ(ts.celltra(3, 3, 3, 1).n, 0);
  EXPECT_TRUE(ts.celltra(-1, 0, 0, 1).list.empty());
  EXPECT_EQ(out,
            "   Tracers/cell (int,cell): solid=      0-      2; molten=      0-      2; other=      0-      3; "
            "total=      0-      6\n");
}

TEST_F(CellLists, SupercellsPoolTheBoxInsideTheSubBlock) {
  const double dx = 0.25, dz = grid.zl(1, 1) - grid.zl(1, 0);
  // Around interior cell (1,1,1), centre (0.375, 0.375, zc).
  const double zc = grid.zl(1, 1);
  const int own = put(0.3, 0.3, zc - 0.1 * dz, 0.0);
  const int near = put(0.375 + 0.9 * dx, 0.375, zc, 2.5);                  // neighbour (2,1,1), inside the box
  put(0.375 + dx, 0.375, zc + 0.2 * dz, 7.0);                               // on the box boundary x: not pooled
  const int corner = put(0.375 - 0.9 * dx, 0.375 - 0.9 * dx, zc - 0.9 * dz, 4.0);  // cell (0,0,0), inside
  testing::internal::CaptureStdout();
  link_tracers_to_cells(ts, true);
  testing::internal::GetCapturedStdout();
  const celltracerinfo& s = ts.supercelltra(1, 1, 1, 1);
  EXPECT_EQ(s.nsolidbshz, 1);
  EXPECT_EQ(s.nmoltenbshz, 1);
  EXPECT_EQ(s.nother, 1);
  EXPECT_EQ(list(s), (std::vector<int>{own, near, corner}));
  EXPECT_EQ(s.mass, ts.celltra(1, 1, 1, 1).mass);  // the centre cell's own mass
  // Corner cell (0,0,0): its box reaches beyond the sub-block, which adds nothing.
  const celltracerinfo& c0 = ts.supercelltra(0, 0, 0, 1);
  EXPECT_EQ(list(c0), (std::vector<int>{own, corner}));
}

}  // namespace
}  // namespace orv
