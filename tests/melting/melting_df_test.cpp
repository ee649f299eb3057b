// The melt change of every cell on a box with tracers: cells that melt and
// freeze store their change and its latent temperature change; cells that
// would need a tracer group they do not hold are left unchanged and
// counted; ghost cells and cells on their melting temperature stay 0.
#include <gtest/gtest.h>

#include <string>

#include "melting/melt_change.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "tracers/tracer_test_run.hpp"

namespace orv {
namespace {

TEST(MeltingDf, CellsWithAndWithoutTheirTracers) {
  TracerStore ts;
  tracertest::start(tracertest::Box{4, 4, 4, false}, ts, [] {
    tracerstuff.imode_tra = "even";
    tracerstuff.ntracers = 8;
    tracerstuff.basalt_harzburgite = true;
    control.melting = true;
    meltstuff.solidus_function = "linear";
    meltstuff.tsol0 = 1.0;
    meltstuff.dtsol_dz = 0.0;
    meltstuff.latent_heat = 1.0;
  });
  const geominfo& g = grid.gl;
  ASSERT_EQ(meltstuff.nmeltfields, 1);
  ts.ntrl(1) = 0;
  auto put = [&](int ix, double type) {
    double* r = ts.record(++ts.ntrl(1), 1);
    r[0] = (ix + 0.5) * grid.dx;
    r[1] = 0.5 * grid.dy;
    r[2] = grid.zl(1, 0);
    r[tracerstuff.typepos - 1] = type;
    r[tracerstuff.masspos - 1] = 1.0;
  };
  put(0, 0.5);  // melts
  put(1, 2.5);  // would melt, only molten
  put(2, 0.5);  // would freeze, only solid
  put(3, 0.5);  // freezes
  put(3, 2.5);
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

}  // namespace
}  // namespace orv
