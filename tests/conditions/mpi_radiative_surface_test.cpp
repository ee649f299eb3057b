// mpi-procs: 1 2
// The radiative surface of a grid: every column of every process's maps,
// ghost ring included, gets the surface temperature of its own balance and
// the wall temperature below it; process 0 reports the means and extremes
// over the whole surface, each column counted once, in its fixed formats;
// another top mode resets both maps to the top wall temperature in force.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "conditions/check_bcs.hpp"
#include "conditions/radiative_surface.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(RadiativeSurfaceGrid, BalanceAndReport) {
  testgrid::build({8, 4, 4});
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  writable(control).dimensional_units = true;
  writable(bcs).topt_mode = "radiative";
  writable(bcs).tsurf_eqm = 300;
  writable(bcs).atmosphere_heatloss_factor = 1;
  writable(meltstuff).magma_toptbl_const = 1e-7;
  ::testsupport::clear_walls();
  setup_bcs(::testsupport::walls(), nx, ny, nb);
  const double k = 2e6, q = 2000, b = 1e-7, s = stefan_boltzmann;
  ::testsupport::walls().km_dta_dr_surf.fill(q);
  // The top cell of each column holds the temperature whose balance has the
  // surface at 800 K (even global x) or 1000 K (odd).
  const double h = g.dz(1, nz - 1);
  auto target = [&](int ix) { return (ix + g.ix0 + 2) % 2 == 0 ? 800.0 : 1000.0; };
  auto cell = [&](double ts) { return ts + b * ts * ts * ts + (s * (std::pow(ts, 4) - std::pow(300.0, 4)) - q) * h / k; };
  FArray<double, 4> t(scalar_layout(g));
  FArray<double, 5> kc(multi_layout(g, 3));
  t.fill(1);
  kc.fill(k);
  for (int iy = -1; iy <= ny; ++iy)
    for (int ix = -1; ix <= nx; ++ix) t(ix, iy, nz - 1, 1) = cell(target(ix));
  testing::internal::CaptureStdout();
  set_tsurf_radiative(t, kc, nx, ny, nz, nb, g, ::testsupport::walls());
  const std::string out = testing::internal::GetCapturedStdout();
  if (g.top)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        const double ts = ::testsupport::walls().tsurf(ix, iy, 1);
        ASSERT_NEAR(ts, target(ix), 1e-3) << ix << " " << iy;
        ASSERT_EQ(::testsupport::walls().tsurfm(ix, iy, 1), ts + b * ts * ts * ts);
      }
  if (control.me0) {
    ASSERT_EQ(h, 0.125);  // the figures below hold for this spacing
    EXPECT_EQ(out,
              "   Radiative surface temperature   (K) : min =  800.00, mean =  900.00, max = 1000.00\n"
              "         & T drop over surface TBL (K) : min =   51.20, mean =   72.90, max =  100.00\n"
              "         & T drop from grid point  (K) : min =    0.00, mean =    0.00, max =    0.00\n"
              "            & internal heat flux (W/m2): min = 2.3E+04, mean = 4.0E+04, max = 5.6E+04\n"
              "      &  kcond_tot (W/m-K): mean = 2.0E+06; dT/dz (K/100 km): mean = 1875.27, adiabat = -100.00\n");
  } else {
    EXPECT_EQ(out, "");
  }
  // Any other top mode: both maps back to the top wall temperature, without a report.
  writable(bcs).topt_mode = "iso";
  ::testsupport::walls().topt_val = 290;
  testing::internal::CaptureStdout();
  set_tsurf_radiative(t, kc, nx, ny, nz, nb, g, ::testsupport::walls());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (double v : ::testsupport::walls().tsurf) ASSERT_EQ(v, 290);
  for (double v : ::testsupport::walls().tsurfm) ASSERT_EQ(v, 290);
  writable(control).dimensional_units = false;
}

}  // namespace
}  // namespace orv
