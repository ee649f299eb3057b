// mpi-procs: 1 2 4
// Temperature on tracers on 1, 2 and 4 processes: tracers placed
// symmetrically about every cell centre, given a linear temperature field,
// rebuild its cell-centre values in every cell at least one cell away from
// the sub-block sides and from the top and bottom rows; a cell without
// tracers takes the sums of the box around it and is reported; sub-grid
// diffusion relaxes a tracer's deviation by exp(-dt / diffusion time), by
// 1 - exp(-30) at most.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_store.hpp"
#include "tracers/tracer_temperature.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

constexpr double offset = 0.25;  // of a cell width, either side of the centre

// Starts an 8^3 box with tracers carrying temperature, then replaces the
// tracers by 8 per cell at centre +- offset in each direction, each of the
// ideal mass; temp(ix, iy, iz, corner) gives their temperature. Collective.
void start_symmetric(TracerStore& ts, bool linear,
                     const std::function<double(int, int, int, int)>& temp = [](int, int, int, int) { return 0.0; },
                     const std::function<bool(int, int, int)>& skip = [](int, int, int) { return false; }) {
  tracertest::start(tracertest::Box{8, 8, 8, false}, ts, [linear] {
    writable(tracerstuff).tracers_temperature = true;
    writable(tracerstuff).ttr_lininterp = linear;
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 4096;
  });
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ASSERT_GT(t.temppos, 0);
  ASSERT_GT(t.masspos, 0);
  const double dz = grid.zl(1, 1) - grid.zl(1, 0);
  for (int b = 1; b <= g.nbpn; ++b) {
    int n = 0;
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = 0; ix < g.nxpn; ++ix) {
          if (skip(ix + g.ix0, iy + g.iy0, iz + g.iz0)) continue;
          for (int k = 0; k < 8; ++k) {
            ++n;
            ASSERT_LE(n, ts.ntrpn_max);
            double* r = ts.record(n, b);
            const double sx = (k & 1) ? offset : -offset, sy = (k & 2) ? offset : -offset,
                         sz = (k & 4) ? offset : -offset;
            r[0] = g.x0 + (ix + 0.5 + sx) * grid.dx;
            r[1] = g.y0 + (iy + 0.5 + sy) * grid.dy;
            r[2] = grid.zl(1, iz) + sz * dz;
            r[t.typepos - 1] = 0;
            r[t.masspos - 1] = t.tracer_ideal_mass;
            r[t.temppos - 1] = temp(ix + g.ix0, iy + g.iy0, iz + g.iz0, k);
          }
        }
    ts.ntrl(b) = n;
  }
  update_ntrg(ts);
}

double linear_t(double x, double y, double z) { return 1.5 + 0.3 * x - 0.7 * y + 2.1 * z; }

TEST(MpiTracerTemperature, LinearFieldComesBackAtTheCentresOfInteriorCells) {
  TracerStore ts;
  start_symmetric(ts, true);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 4> field(scalar_layout(g)), rebuilt(scalar_layout(g));
  for (int iz = -1; iz <= nz; ++iz)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix)
        field(ix, iy, iz, 1) = linear_t(g.x0 + (ix + 0.5) * grid.dx, g.y0 + (iy + 0.5) * grid.dy, grid.zl(1, iz));
  set_tracer_t(ts, field, nx, ny, nz, nb);
  testing::internal::CaptureStdout();
  tracers_to_t(ts, rebuilt, ::testsupport::walls(), nx, ny, nz, nb, true);
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() == 0) { EXPECT_NE(out.find("  Tracers: #masses/cell(raw,lin)="), std::string::npos) << out; }

  int checked = 0;
  for (int iz = 1; iz < nz - 1; ++iz)
    for (int iy = 1; iy < ny - 1; ++iy)
      for (int ix = 1; ix < nx - 1; ++ix) {
        EXPECT_NEAR(rebuilt(ix, iy, iz, 1), field(ix, iy, iz, 1), 1e-12) << ix << " " << iy << " " << iz;
        ++checked;
      }
  EXPECT_EQ(checked, (nx - 2) * (ny - 2) * (nz - 2));
  // The bottom row keeps the flat tracer values of the wall side: its
  // rebuilt value lies above the linear centre value (the field rises with z).
  if (g.bot) { EXPECT_GT(rebuilt(1, 1, 0, 1), field(1, 1, 0, 1) + 1e-3); }
}

TEST(MpiTracerTemperature, EmptyCellTakesTheBoxAroundIt) {
  // Per-cell mode; cell (2, 2, 2) holds no tracer, the others carry the
  // sum of their global indices.
  TracerStore ts;
  const auto cell_t = [](int ix, int iy, int iz, int) { return static_cast<double>(ix + 10 * iy + 100 * iz); };
  start_symmetric(ts, false, cell_t, [](int ix, int iy, int iz) { return ix == 2 && iy == 2 && iz == 2; });
  const geominfo& g = grid.gl;
  FArray<double, 4> rebuilt(scalar_layout(g));
  testing::internal::CaptureStdout();
  tracers_to_t(ts, rebuilt, ::testsupport::walls(), g.nxpn, g.nypn, g.nzpn, g.nbpn, false);
  const std::string out = testing::internal::GetCapturedStdout();
  if (mynode_global() == 0) {
    const std::size_t w = out.find("WARNING: 0 tracers in");
    ASSERT_NE(w, std::string::npos) << out;
    EXPECT_EQ(out.substr(w, out.find('\n', w) - w).find("1  internal cells") != std::string::npos ||
                  out.substr(w, out.find('\n', w) - w).find("1 internal cells") != std::string::npos,
              true)
        << out;
  }
  const int lx = 2 - g.ix0, ly = 2 - g.iy0, lz = 2 - g.iz0;
  for (int iz = 0; iz < g.nzpn; ++iz)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) {
        double expect = cell_t(ix + g.ix0, iy + g.iy0, iz + g.iz0, 0);
        if (ix == lx && iy == ly && iz == lz) expect = cell_t(2, 2, 2, 0);  // the mean of its 26 neighbours
        EXPECT_NEAR(rebuilt(ix, iy, iz, 1), expect, 1e-9) << ix << " " << iy << " " << iz;
      }
}

TEST(MpiTracerTemperature, SubgridDiffusionRelaxesDeviations) {
  // Grid temperature 1 everywhere; the tracers of a cell deviate by +-0.5 in
  // pairs, so the per-cell field is 1 and the correction vanishes. The half-
  // cell diffusion time is 0.25 h^2 / kappa with kappa = k / (rho cp).
  const double h = 1.0 / 8, k = 2.0, rho_cp = 4.0;
  const double tau = 0.25 * h * h / (k / rho_cp);
  struct Case {
    double rfac, kept;
  };
  for (const Case& c : {Case{0.5, std::exp(-0.5)}, Case{50, 1 - 0.9999999999999064}}) {
    TracerStore ts;
    start_symmetric(ts, false, [](int, int, int, int corner) { return corner % 2 ? 1.5 : 0.5; });
    const geominfo& g = grid.gl;
    const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
    FArray<double, 4> t(scalar_layout(g)), rho(scalar_layout(g)), cp(scalar_layout(g));
    FArray<double, 5> tcond(multi_layout(g, 3)), comp(multi_layout(g, 1));
    t.fill(1.0);
    rho.fill(2.0);
    cp.fill(rho_cp / 2.0);
    tcond.fill(k);
    comp.fill(0.0);
    testing::internal::CaptureStdout();
    smooth_tracer_t(ts, t, comp, rho, tcond, cp, ::testsupport::walls(), nx, ny, nz, nb, c.rfac * tau);
    testing::internal::GetCapturedStdout();
    for (int i = 1; i <= ts.ntrl(1); ++i) {
      const double dev = ts.tra(tracerstuff.temppos, i, 1) - 1.0;
      EXPECT_NEAR(std::abs(dev) / (0.5 * c.kept), 1.0, 0.02) << "rfac " << c.rfac << " tracer " << i;
    }
    for (int iz = 0; iz < nz; ++iz) EXPECT_NEAR(t(nx / 2, ny / 2, iz, 1), 1.0, 1e-12);
  }
}

}  // namespace
}  // namespace orv
