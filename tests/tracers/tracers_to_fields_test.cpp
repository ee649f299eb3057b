// Composition and melt fields from tracers on one process: per-cell
// averages of solid and molten tracers by mass, linear weights of a tracer
// at a cell centre and at an interior corner (and the 2-D collapse), the
// filling of empty cells from their neighbourhood with its census, the
// layer mode without types, the report line, and the tracer count field
// with the ghost folding of linear deposits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_count.hpp"
#include "tracers/tracers_to_fields.hpp"

namespace orv {
namespace {

using tracertest::Box;

class TracersToFields : public testing::Test {
 protected:
  // A non-periodic box with basalt and harzburgite; the store is emptied.
  void start(const Box& b, const std::function<void()>& more = [] {}) {
    tracertest::start(b, ts, [&] {
      writable(tracerstuff).imode_tra = "even";
      writable(tracerstuff).ntracers = 100;  // room for a tracer in every cell and a few more
      writable(tracerstuff).basalt_harzburgite = true;
      more();
    });
    ts.ntrl(1) = 0;
    c.allocate(multi_layout(grid.gl, comppars.ncompfields));
    f.allocate(multi_layout(grid.gl, std::max(meltstuff.nmeltfields, 1)));
    rho.allocate(scalar_layout(grid.gl));
    rho.fill(1.0);
    cont.allocate(Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1});
  }
  // A tracer of type t and weight w (in ideal masses).
  void put(double x, double y, double z, double t, double w = 1.0) {
    const int i = ++ts.ntrl(1);
    double* r = ts.record(i, 1);
    r[0] = x, r[1] = y, r[2] = z;
    if (tracerstuff.tracers_everywhere) {
      r[tracerstuff.typepos - 1] = t;
      r[tracerstuff.masspos - 1] = w * tracerstuff.tracer_ideal_mass;
    }
  }
  // One tracer at the centre of every cell (a background of weight w).
  void background(double t, double w) {
    const geominfo& g = grid.gl;
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = 0; ix < g.nxpn; ++ix) put((ix + 0.5) * g.dx, (iy + 0.5) * g.dy, grid.zl(1, iz), t, w);
  }
  std::string run(bool linear) {
    testing::internal::CaptureStdout();
    tracers_to_cf(ts, c, f, rho, grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, 1, linear, true, cont);
    return testing::internal::GetCapturedStdout();
  }
  double basalt(int ix, int iy, int iz) { return c(ix, iy, iz, 1, comppars.c_basalt); }

  TracerStore ts;
  FArray<double, 5> c, f;
  FArray<double, 4> rho, cont;
};

TEST_F(TracersToFields, PerCellAveragesWeighSolidAndMoltenTracersByMass) {
  start(Box{4, 4, 4, false}, [] { writable(control).melting = true; });
  ASSERT_GT(meltstuff.m_basalt, 0);
  background(0.0, 1.0);
  // Cell (1,2,3): solid basalt of weight 2 and a molten tracer (40 % basalt) of weight 1.
  const double x = 1.3 * grid.gl.dx, y = 2.6 * grid.gl.dy, z = grid.zl(1, 3);
  put(x, y, z, 1.0, 2.0);
  put(x, y, z, 2.4, 1.0);
  // Cell (3,0,0): a half-basalt solid tracer on the far x side of the domain.
  put(grid.domain_width(1), 0.1, 0.1, 0.5, 1.0);
  const std::string out = run(false);
  EXPECT_DOUBLE_EQ(basalt(1, 2, 3), 2.0 / 4.0);
  EXPECT_DOUBLE_EQ(c(1, 2, 3, 1, comppars.c_harz), 1.0 / 4.0);
  EXPECT_DOUBLE_EQ(f(1, 2, 3, 1, meltstuff.m_basalt), 0.4 / 4.0);
  EXPECT_DOUBLE_EQ(basalt(3, 0, 0), 0.5 / 2.0);
  EXPECT_EQ(basalt(0, 0, 0), 0.0);
  EXPECT_EQ(c(0, 0, 0, 1, comppars.c_harz), 1.0);
  // Weight 1 to 4 per cell; field 1 from 0 to 0.5.
  EXPECT_EQ(out.rfind("   Tracers: #masses/cell(wtd,cell)=   1.0 -    4.0; C1= 0.000 - 0.500; C2= 0.250 - 1.000\n", 0),
            0u)
      << out;
}

TEST_F(TracersToFields, LinearWeightsOfACentreAndAnInteriorCorner) {
  start(Box{4, 4, 4, false});
  const geominfo& g = grid.gl;
  const double zc = grid.zl(1, 1), zw = grid.zl(0, 2);
  // At the centre of cell (1,1,1): all weight there.
  const double centre[3] = {1.5 * g.dx, 1.5 * g.dy, zc};
  LinearStencil s = linear_stencil(centre);
  double w = 0;
  for_each_corner(s, false, false, [&](int jx, int jy, int jz, double wt) {
    if (jx == 1 && jy == 1 && jz == 1) w += wt;
  });
  EXPECT_DOUBLE_EQ(w, 1.0);
  // At the interior corner shared by cells (1..2, 1..2, 1..2): 1/8 each.
  const double corner[3] = {2 * g.dx, 2 * g.dy, zw};
  s = linear_stencil(corner);
  int n = 0;
  for_each_corner(s, false, false, [&](int jx, int jy, int jz, double wt) {
    EXPECT_TRUE(jx >= 1 && jx <= 2 && jy >= 1 && jy <= 2 && jz >= 1 && jz <= 2);
    EXPECT_DOUBLE_EQ(wt, 0.125);
    ++n;
  });
  EXPECT_EQ(n, 8);

  // End to end: a background tracer at every centre and a basalt tracer at
  // the corner give each of the eight cells 1/8 basalt over weight 9/8.
  background(0.0, 1.0);
  put(corner[0], corner[1], corner[2], 1.0, 1.0);
  run(true);
  for (int iz = 1; iz <= 2; ++iz)
    for (int iy = 1; iy <= 2; ++iy)
      for (int ix = 1; ix <= 2; ++ix) EXPECT_DOUBLE_EQ(basalt(ix, iy, iz), 0.125 / 1.125);
  EXPECT_EQ(basalt(0, 1, 1), 0.0);
  EXPECT_TRUE(ts.budget.cf_used_lininterp);
}

TEST_F(TracersToFields, TwoDimensionalLinearWeightsCollapseHorizontally) {
  start(Box{8, 1, 4, false});
  // A corner of the x-z grid: the own column takes the horizontal weight,
  // the two layers share the vertical one.
  const double r[3] = {3 * grid.gl.dx, 0.0, grid.zl(0, 2)};
  const LinearStencil s = linear_stencil(r);
  double own = 0, total = 0;
  for_each_corner(s, true, false, [&](int jx, int jy, int jz, double wt) {
    EXPECT_EQ(jy, 0);
    total += wt;
    if (jx == 3 && (jz == 1 || jz == 2)) own += wt;
  });
  EXPECT_DOUBLE_EQ(own, 1.0);
  EXPECT_DOUBLE_EQ(total, 1.0);
  // Above the highest centre: all weight in the top layer.
  const double high[3] = {3.5 * grid.gl.dx, 0.0, grid.zl(0, 4)};
  const LinearStencil t = linear_stencil(high);
  EXPECT_EQ(t.jz0, 3);
  EXPECT_EQ(t.jz1, 3);
}

TEST_F(TracersToFields, EmptyCellsTakeTheirNeighbourhoodAndAreCounted) {
  start(Box{3, 3, 3, false});
  // Weight 2 of basalt in cell (0,0,1), weight 1 of harzburgite in (2,2,1).
  put(0.1, 0.1, grid.zl(1, 1), 1.0, 1.0);
  put(0.1, 0.1, grid.zl(1, 1), 1.0, 1.0);
  put(0.9, 0.9, grid.zl(1, 1), 0.0, 1.0);
  const std::string out = run(false);
  EXPECT_DOUBLE_EQ(basalt(1, 1, 1), 2.0 / 3.0);
  // Bottom and top layers 9 each; in the middle layer one internal and six edge cells.
  for (const auto& [count, pc, label] : {std::tuple{9, 100.0, "%) top cells"}, std::tuple{9, 100.0, "%) bottom cells"},
                                         std::tuple{6, 100.0 * 6 / 36, "%) xy-edge cells"},
                                         std::tuple{1, 100.0, "%) internal cells"}})
    EXPECT_NE(out.find(free_line("WARNING: 0 tracers in", count, "(", pc, label)), std::string::npos) << label;
}

TEST_F(TracersToFields, LayerModeGivesTheShareOfTheCellMassAndTheMassError) {
  start(Box{4, 1, 4, false}, [] {
    writable(tracerstuff).tracers_everywhere = false;
    writable(tracerstuff).basalt_harzburgite = false;
  });
  const geominfo& g = grid.gl;
  for (int k = 0; k < 3; ++k) put(1.5 * g.dx, 0.0, grid.zl(1, 0), 0);
  writable(tracerstuff).c_mass = 0;
  run(false);
  const double share = 3 * tracerstuff.tracer_ideal_mass / g.dvol(1, 0, 0);
  EXPECT_DOUBLE_EQ(c(1, 0, 0, 1, 1), share);
  EXPECT_EQ(ts.budget.cmass_error, 0.0);
  // With a reference mass, the percentage it differs from the tracers' mass.
  writable(tracerstuff).c_mass = 2 * share * g.dvol(1, 0, 0);
  run(false);
  EXPECT_DOUBLE_EQ(ts.budget.cmass_error, -50.0);
}

TEST_F(TracersToFields, CountFieldAndGhostFolding) {
  start(Box{4, 4, 4, true});
  put(0.3, 0.3, grid.zl(0, 3), 0.0);  // on the lower wall of layer 3: counted in layer 2
  put(0.3, 0.3, 0.6, 0.0);
  FArray<double, 4> n(scalar_layout(grid.gl));
  testing::internal::CaptureStdout();
  tracers_per_cell(ts, n, 4, 4, 4, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(n(1, 1, 2, 1), 2.0);
  EXPECT_EQ(out, "Tracers: #/cell(raw)=      0 -      2\n");

  // Periodic x on one process: ghost columns wrap to the far side.
  FArray<double, 4> a(scalar_layout(grid.gl));
  a.fill(0.0);
  a(4, 1, 1, 1) = 0.3;
  a(-1, 1, 1, 1) = 0.2;
  add_ghost_points(a, 4, 4, 4, 1);
  EXPECT_DOUBLE_EQ(a(0, 1, 1, 1), 0.3);
  EXPECT_DOUBLE_EQ(a(3, 1, 1, 1), 0.2);
  // Without linear weights nothing moves.
  writable(tracerstuff).ctr_lininterp = false;
  a(4, 2, 2, 1) = 1.0;
  add_ghost_points(a, 4, 4, 4, 1);
  EXPECT_EQ(a(0, 2, 2, 1), 0.0);
}

}  // namespace
}  // namespace orv
