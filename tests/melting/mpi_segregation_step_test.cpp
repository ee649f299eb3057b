// mpi-procs: 1 2 4
// The segregation step on tracers in a 4x4x8 box split in z on 2 and 4
// processes: every cell holds one molten tracer below one solid tracer of
// the same mass (melt fraction 1/2, so melt and solid move equally fast in
// opposite directions), the step is twice the Courant limit, so both
// velocities are halved to one cell per step. Every tracer whose move stays
// between the cell centres of the domain moves by exactly one cell, also
// next to a process boundary, where a move reads ghost velocities; the
// moved tracers reach the processes that own their new heights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "melting/segregation_step.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "tracers/tracer_test_run.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(MpiSegregationStep, TracersMoveOneCellAtTheCourantLimit) {
  TracerStore ts;
  tracertest::start(tracertest::Box{4, 4, 8, true}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 2048;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(control).melting = true;
    writable(meltstuff).melt_segregation = true;
    writable(meltstuff).ra_melt = 1;
    writable(meltstuff).mr_melt = 1;
  });
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  ts.ntrl.fill(0);
  const double dz = 1.0 / grid.nztot;
  std::vector<double> r(static_cast<std::size_t>(tr.ntracervar));
  for (int s = 1; s <= tr.ntracervar; ++s) r[s - 1] = tr.tra_default(s);
  for (int k = 0; k < grid.nztot; ++k)
    for (int j = 0; j < grid.nytot; ++j)
      for (int i = 0; i < grid.nxtot; ++i)
        for (const double type : {3.0, 1.0}) {
          r[0] = (i + 0.5) * grid.dx;
          r[1] = (j + 0.5) * grid.dy;
          r[2] = (k + (type == 3.0 ? 0.25 : 0.75)) * dz;
          r[tr.typepos - 1] = type;
          r[tr.masspos - 1] = tr.tracer_ideal_mass;
          ASSERT_EQ(add_oldtracer(ts, r.data(), 1), 0);
        }
  FArray<double, 4> t(scalar_layout(g)), rho(scalar_layout(g)), vm(scalar_layout(g)), vs(scalar_layout(g));
  FArray<double, 4> cont(scalar_layout(g));
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), f(multi_layout(g, meltstuff.nmeltfields));
  t.fill(0.5);
  rho.fill(1.0);
  testing::internal::CaptureStdout();
  trameltseg(ts, f, t, c, rho, vm, vs, ::testsupport::walls(), g.nxpn, g.nypn, g.nzpn, g.nbpn, 2.0, cont);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING from TraMeltSeg: Courant number >1:"), std::string::npos);
  for (int iz = 0; iz < g.nzpn; ++iz) {
    EXPECT_NEAR(f(1, 1, iz, 1, meltstuff.m_basalt), 0.5, 1e-12);
    EXPECT_NEAR(vm(1, 1, iz, 1), dz / 2.0, 1e-12);
    EXPECT_NEAR(vs(1, 1, iz, 1), -dz / 2.0, 1e-12);
  }

  // Molten tracers from layers 0..nz-2 end 1.25 cells above their old
  // layer, solid ones from layers 1..nz-1 0.75 cells above the layer below.
  const int columns = grid.nxtot * grid.nytot;
  int counts[3] = {0, 0, ts.ntrl(1)};
  for (int n = 1; n <= ts.ntrl(1); ++n) {
    const double* q = ts.record(n, 1);
    EXPECT_TRUE(tracer_point_is_mine(q[0], q[1], q[2], 1)) << q[2];
    const double rel = q[2] / dz - (q[tr.typepos - 1] == 3.0 ? 0.25 : 0.75);
    if (std::abs(rel - std::round(rel)) > 1e-9) continue;
    const int layer = static_cast<int>(std::round(rel));
    if (q[tr.typepos - 1] == 3.0 && layer >= 1) ++counts[0];
    if (q[tr.typepos - 1] == 1.0 && layer <= grid.nztot - 2) ++counts[1];
  }
  gisum(counts, 3, g);
  EXPECT_EQ(counts[0], columns * (grid.nztot - 1));
  EXPECT_EQ(counts[1], columns * (grid.nztot - 1));
  EXPECT_EQ(counts[2], 2 * columns * grid.nztot);
}

}  // namespace
}  // namespace orv
