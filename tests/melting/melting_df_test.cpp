// The melt change of every cell on a box with tracers: cells that melt and
// freeze store their change and its latent temperature change; cells that
// would need a tracer group they do not hold are left unchanged and
// counted; ghost cells and cells on their melting temperature stay 0. The
// instantaneous melting of the grid fields applies that change to copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "melting/field_melting.hpp"
#include "melting/melt_change.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "tracers/tracer_test_run.hpp"

namespace orv {
namespace {

// A 4x4x4 box with basalt melting at a linear solidus of 1 and latent
// heat 1, and an empty store.
void start_melting_box(TracerStore& ts) {
  tracertest::start(tracertest::Box{4, 4, 4, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 8;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(control).melting = true;
    writable(meltstuff).solidus_function = "linear";
    writable(meltstuff).tsol0 = 1.0;
    writable(meltstuff).dtsol_dz = 0.0;
    writable(meltstuff).latent_heat = 1.0;
  });
  ts.ntrl(1) = 0;
}

// A tracer of unit mass and the given type in cell (ix, 0, 0).
void put(TracerStore& ts, int ix, double type) {
  double* r = ts.record(++ts.ntrl(1), 1);
  r[0] = (ix + 0.5) * grid.dx;
  r[1] = 0.5 * grid.dy;
  r[2] = grid.zl(1, 0);
  r[tracerstuff.typepos - 1] = type;
  r[tracerstuff.masspos - 1] = 1.0;
}

TEST(MeltingDf, CellsWithAndWithoutTheirTracers) {
  TracerStore ts;
  start_melting_box(ts);
  const geominfo& g = grid.gl;
  ASSERT_EQ(meltstuff.nmeltfields, 1);
  put(ts, 0, 0.5);  // melts
  put(ts, 1, 2.5);  // would melt, only molten
  put(ts, 2, 0.5);  // would freeze, only solid
  put(ts, 3, 0.5);  // freezes
  put(ts, 3, 2.5);
  FArray<double, 4> t(scalar_layout(g)), dt(scalar_layout(g));
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), f(multi_layout(g, 1)), df(multi_layout(g, 1));
  FArray<double, 5> u(vp_layout(g));
  t.fill(1.0);
  c.fill(0.5);
  f.fill(0.0);
  u.fill(0.0);
  const double t0[4] = {1.3, 1.3, 0.7, 0.7}, f0[4] = {0.0, 0.0, 0.3, 0.3};
  for (int ix = 0; ix < 4; ++ix) {
    t(ix, 0, 0, 1) = t0[ix];
    f(ix, 0, 0, 1, 1) = f0[ix];
    c(ix, 0, 0, 1, comppars.c_basalt) = 0.5 - f0[ix];
  }
  testing::internal::CaptureStdout();
  melting_df(t, c, f, u, g, ts, df, dt);
  const std::string out = testing::internal::GetCapturedStdout();
  const double want[4] = {0.3, 0.0, 0.0, -0.3};
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) {
        const double w = iz == 0 && iy == 0 && ix >= 0 && ix < 4 ? want[ix] : 0.0;
        EXPECT_NEAR(df(ix, iy, iz, 1, 1), w, 1e-14) << ix << " " << iy << " " << iz;
        EXPECT_NEAR(dt(ix, iy, iz, 1), -w, 1e-14);
      }
  // The counts follow the warning texts (free format).
  auto count_after = [&](const std::string& text) {
    const std::size_t at = out.find(text);
    if (at == std::string::npos) return -1;
    return std::stoi(out.substr(at + text.size()));
  };
  EXPECT_EQ(count_after("WARNING from melting_df: no solid  tracers in"), 1) << out;
  EXPECT_EQ(count_after("WARNING from melting_df: no molten tracers in"), 1) << out;
  EXPECT_NE(out.find("cells where melting is needed"), std::string::npos);
}

// Instantaneous melting of the grid fields: the melt change of every cell
// lands in copies of the fields (melt up, the solid it draws from down,
// temperature by the latent heat); the inputs and the tracers stay as they
// were.
TEST(FieldMelting, CopiesTakeTheMeltChange) {
  TracerStore ts;
  start_melting_box(ts);
  const geominfo& g = grid.gl;
  const int cb = comppars.c_basalt, mb = meltstuff.m_basalt;
  put(ts, 0, 0.5);  // melts
  put(ts, 3, 0.5);  // freezes
  put(ts, 3, 2.5);
  const std::vector<double> before(ts.tra.begin(), ts.tra.end());
  FArray<double, 4> t(scalar_layout(g)), tnew(scalar_layout(g));
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), f(multi_layout(g, 1)), u(vp_layout(g));
  FArray<double, 5> cnew(c.bounds()), fnew(f.bounds());
  t.fill(1.0);
  c.fill(0.5);
  f.fill(0.0);
  u.fill(0.0);
  tnew.fill(-1.0);
  t(0, 0, 0, 1) = 1.3;
  t(3, 0, 0, 1) = 0.7;
  f(3, 0, 0, 1, mb) = 0.3;
  c(3, 0, 0, 1, cb) = 0.2;
  const FArray<double, 4> t0 = t;
  const FArray<double, 5> c0 = c, f0 = f;
  testing::internal::CaptureStdout();
  melting_new_tcf(t, c, f, u, g, ts, tnew, cnew, fnew);
  testing::internal::GetCapturedStdout();
  // Melting cell: 0.3 of basalt melts and cools by 0.3; freezing cell: all
  // its melt freezes and warms it by 0.3; everything else is copied.
  EXPECT_NEAR(fnew(0, 0, 0, 1, mb), 0.3, 1e-14);
  EXPECT_NEAR(cnew(0, 0, 0, 1, cb), 0.2, 1e-14);
  EXPECT_NEAR(tnew(0, 0, 0, 1), 1.0, 1e-14);
  EXPECT_NEAR(fnew(3, 0, 0, 1, mb), 0.0, 1e-14);
  EXPECT_NEAR(cnew(3, 0, 0, 1, cb), 0.5, 1e-14);
  EXPECT_NEAR(tnew(3, 0, 0, 1), 1.0, 1e-14);
  for (int k = 1; k <= comppars.ncompfields; ++k)
    if (k != cb) { EXPECT_EQ(cnew(0, 0, 0, 1, k), c(0, 0, 0, 1, k)) << k; }
  EXPECT_EQ(tnew(1, 0, 0, 1), 1.0);
  EXPECT_EQ(tnew(-1, -1, -1, 1), 1.0);
  EXPECT_EQ(fnew(1, 0, 0, 1, mb), 0.0);
  // The inputs and the tracers are untouched.
  EXPECT_TRUE(std::equal(t.begin(), t.end(), t0.begin()));
  EXPECT_TRUE(std::equal(c.begin(), c.end(), c0.begin()));
  EXPECT_TRUE(std::equal(f.begin(), f.end(), f0.begin()));
  EXPECT_TRUE(std::equal(ts.tra.begin(), ts.tra.end(), before.begin()));
}

}  // namespace
}  // namespace orv
