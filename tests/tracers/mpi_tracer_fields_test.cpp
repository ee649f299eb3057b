// mpi-procs: 1 2 4
// Composition, melt and count fields from tracers on 1, 2 and 4 processes:
// every cell of an 8^3 box holds a solid and a molten tracer whose types and
// masses follow from the global cell, so the per-cell averages, the tracer
// counts and the per-cell lists are known closed forms that every layout
// must reproduce exactly, and the report's ranges are global.
#include <gtest/gtest.h>

#include <string>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "tracer_test_run.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/tracer_count.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// The two tracers of global cell (gx, gy, gz): solid type, solid weight,
// molten type, molten weight.
struct CellTracers {
  double a, wa, b, wb;
};
CellTracers tracers_of(int gx, int gy, int gz) {
  return {((gx + 2 * gy + 3 * gz) % 5) / 4.0, 1.0 + gx % 3, 2.0 + ((gx + gy + gz) % 4) / 4.0, 0.5 + (gz % 2) * 0.2};
}

TEST(MpiTracerFields, PerCellFieldsAreTheSameClosedFormOnEveryLayout) {
  TracerStore ts;
  tracertest::start(tracertest::Box{8, 8, 8, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 2048;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(control).melting = true;
  });
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ts.ntrl(1) = 0;
  // Each process adds the tracers of the points it owns.
  for (int gz = 0; gz < 8; ++gz)
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const CellTracers k = tracers_of(gx, gy, gz);
        const double z0 = grid.zg(0, gz), z1 = grid.zg(0, gz + 1);
        const double pts[2][3] = {{(gx + 0.25) * grid.dx, (gy + 0.25) * grid.dy, z0 + 0.25 * (z1 - z0)},
                                  {(gx + 0.75) * grid.dx, (gy + 0.75) * grid.dy, z0 + 0.75 * (z1 - z0)}};
        const double types[2] = {k.a, k.b}, weights[2] = {k.wa, k.wb};
        for (int m = 0; m < 2; ++m) {
          if (!tracer_point_is_mine(pts[m][0], pts[m][1], pts[m][2], 1)) continue;
          double* r = ts.record(++ts.ntrl(1), 1);
          r[0] = pts[m][0], r[1] = pts[m][1], r[2] = pts[m][2];
          r[t.typepos - 1] = types[m];
          r[t.masspos - 1] = weights[m] * t.tracer_ideal_mass;
        }
      }
  EXPECT_EQ(ts.ntrl(1), 2 * g.nxpn * g.nypn * g.nzpn);

  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), f(multi_layout(g, meltstuff.nmeltfields));
  FArray<double, 4> rho(scalar_layout(g)), n(scalar_layout(g)), cont(Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1});
  rho.fill(1.0);
  testing::internal::CaptureStdout();
  tracers_to_cf(ts, c, f, rho, g.nxpn, g.nypn, g.nzpn, 1, false, true, cont);
  tracers_per_cell(ts, n, g.nxpn, g.nypn, g.nzpn, 1);
  link_tracers_to_cells(ts, false);
  const std::string out = testing::internal::GetCapturedStdout();

  for (int iz = 0; iz < g.nzpn; ++iz)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) {
        const CellTracers k = tracers_of(ix + g.ix0, iy + g.iy0, iz + g.iz0);
        // The weights as the store gives them back (mass / ideal mass).
        const double wa = k.wa * t.tracer_ideal_mass / t.tracer_ideal_mass;
        const double wb = k.wb * t.tracer_ideal_mass / t.tracer_ideal_mass, w = wa + wb;
        EXPECT_EQ(c(ix, iy, iz, 1, comppars.c_basalt), wa * k.a / w);
        EXPECT_EQ(c(ix, iy, iz, 1, comppars.c_harz), wa * (1 - k.a) / w);
        EXPECT_EQ(f(ix, iy, iz, 1, meltstuff.m_basalt), wb * (k.b - 2) / w);
        EXPECT_EQ(n(ix, iy, iz, 1), 2.0);
        const celltracerinfo& cell = ts.celltra(ix, iy, iz, 1);
        ASSERT_EQ(cell.n, 2);
        EXPECT_EQ(cell.nsolidbshz, 1);
        EXPECT_EQ(cell.nmoltenbshz, 1);
        EXPECT_DOUBLE_EQ(cell.mass, (k.wa + k.wb) * t.tracer_ideal_mass);
        EXPECT_EQ(ts.tra(t.typepos, cell.tranum(1), 1), k.a);
      }
  // Weights range over 1.5 .. 3.7 in the whole box, basalt over 0 .. 3/3.5.
  if (control.me0) {
    EXPECT_EQ(out.find("   Tracers: #masses/cell(wtd,cell)=   1.5 -    3.7; C1= 0.000 - 0.857; C2= 0.000 - 0.857\n"),
              0u)
        << out;
    EXPECT_NE(out.find("   Tracers/cell (int,cell): solid=      1-      1; molten=      1-      1; other=      0-      0; "
                       "total=      2-      2\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace orv
