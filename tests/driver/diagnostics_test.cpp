/*
 * Checks the per-step summary numbers of a run on a 4 x 4 x 4 box whose fields are simple
 * functions of the cell indices, so that means, extremes and fluxes can be worked out by hand. The
 * fixture fills the fields, a test changes global settings or replaces a field, and calc() then
 * passes everything to calc_step_diagnostics, which leaves its results in d. Settings have to be
 * in place before calc(), and a new number of melt fields also before the result arrays are
 * allocated.
 */
#include "driver/diagnostics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driver_test_grid.hpp"
#include "parallel/message.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::make_field;

// The composition and melt arrays stay empty unless a test assigns them, which matches a run with
// neither process switched on.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    drvtest::setup_box(4, 4, 4);
    const geominfo& g = grid.gl;
    temp = make_field(g, 0, 1, [](int, int x, int, int z) { return 0.25 * z + 0.01 * x; });
    rho = make_field(g, 0, 1, [](int, int, int, int) { return 1.0; });
    eta = make_field(g, 0, 1, [](int, int x, int, int) { return std::pow(10.0, x); });
    u = make_field(g, 1, 4, [](int c, int, int, int z) { return c == 3 ? 0.5 + z : 0.0; });
    // The budget holds six entries for each of five rows. Only entry 5 is set, to the row number,
    // so the sum shows which rows were used.
    enprof.assign(6 * 5, 0.0);
    for (int iz = 0; iz <= 4; ++iz) enprof[6 * iz + 5] = iz;
  }
  void calc(double ftop = 2, double fbot = 1) {
    const geominfo& g = grid.gl;
    calc_step_diagnostics(d, ftop, fbot, melt, drvtest::scalar_of(temp), u, eta, comp, fmelt,
                          drvtest::scalar_of(rho), drvtest::budget_of(enprof), g);
  }
  step_diagnostics d;
  MeltBudget melt;
  FArray<double, 5> temp, rho, eta, u, comp, fmelt;
  std::vector<double> enprof;
};

TEST_F(Diagnostics, MeansExtremesAndInternalHeating) {
  calc();
  EXPECT_DOUBLE_EQ(d.tmin, 0.0);
  EXPECT_DOUBLE_EQ(d.tmax, 0.75 + 0.03);
  // The mean index in x and in z is 1.5, which gives 0.25 * 1.5 + 0.01 * 1.5.
  EXPECT_NEAR(d.tmean, 0.375 + 0.015, 1e-14);
  EXPECT_DOUBLE_EQ(d.etamin, 1.0);
  EXPECT_DOUBLE_EQ(d.etamax, 1000.0);
  EXPECT_GT(d.vrms, 0.0);
  // Rows 0 to 3 average to (0 + 1 + 2 + 3) / 4 = 1.5; the value 4 of the last row must not enter.
  EXPECT_DOUBLE_EQ(d.rh_gsum, 1.5);  // layers 0..3 only
  EXPECT_EQ(d.ee, 0.0);
  for (int i = 1; i <= max_compfields; ++i) EXPECT_EQ(d.cmax(i), 0.0);  // without composition
  EXPECT_EQ(d.fmean(1), 0.0);                                           // without melting
  EXPECT_EQ(d.fmax(1), 0.0);
}

TEST_F(Diagnostics, NusseltNumbersAndHeatFlows) {
  struct Case {
    const char* what;
    bool spherical, cylindrical;
    const char* bott_mode;
    double fcond, topnu, botnu, topflow;
  };
  // Flux 2 over fcond 4 gives 0.5, and with fcond 0 the flux itself is reported. In a sphere with
  // a fixed bottom temperature the ratio is scaled by (r / r_mean)^2: 0.5 / 0.5625 at the top and
  // 0.25 / 2.25 at the bottom. A cylinder uses the first power, and a prescribed bottom flux in
  // the sphere leaves the ratio unscaled.
  const double pi = 3.141592653589793;
  // r_surf 1, r_cmb 0.5, r_mean 0.75 below.
  const Case cases[] = {
      {"cartesian, fcond 0", false, false, "iso", 0, 2, 1, 2},
      {"cartesian", false, false, "iso", 4, 0.5, 0.25, 2},
      {"spherical", true, false, "iso", 4, 0.5 / 0.5625, 0.25 / 2.25, 4 * pi * 2},
      {"spherical, bottom flux", true, false, "flux", 4, 0.5, 0.25, 4 * pi * 2},
      {"cylindrical", false, true, "iso", 4, 0.5 / 0.75, 0.25 * 0.5 / 0.75, 2 * pi * 2},
  };
  melt.erupt_heatflux = 3;  // the eruption's flow scales as the top's: 1.5 times it
  for (const Case& c : cases) {
    writable(control).spherical = c.spherical;
    writable(control).cylindrical = c.cylindrical;
    writable(control).cartesian = !c.spherical && !c.cylindrical;
    writable(bcs).bott_mode = c.bott_mode;
    writable(refstat).fcond = c.fcond;
    // Only the radii change here; the cells remain those of the box, so the expected flows follow
    // from the radii alone.
    writable(grid).r_surf = 1;
    writable(grid).r_cmb = 0.5;
    writable(grid).r_mean = 0.75;
    calc(2, 1);
    EXPECT_DOUBLE_EQ(d.topnu, c.topnu) << c.what;
    EXPECT_DOUBLE_EQ(d.botnu, c.botnu) << c.what;
    EXPECT_DOUBLE_EQ(d.topflow, c.topflow) << c.what;
    EXPECT_DOUBLE_EQ(d.eruptflow, 1.5 * c.topflow) << c.what;
  }
}

TEST_F(Diagnostics, TotalMeltEntry) {
  writable(control).melting = true;
  const geominfo& g = grid.gl;
  // Field i is 0.1 i in the cells of x = i - 1 and 0 elsewhere, so the
  // maximum of a sum differs from the sum of the maxima.
  auto melt = [&](int n) {
    // The field count is set before the allocation below, because the total is stored in entry n +
    // 1. Inside this test the lambda hides the MeltBudget member of the same name, which calc()
    // still passes on.
    writable(meltstuff).nmeltfields = n;
    fmelt = make_field(g, 0, n, [](int c, int x, int, int) { return x == (c - 1) % 4 ? 0.1 * c : 0.0; });
    d = step_diagnostics{};
    allocate_step_diagnostics(d);
    calc();
  };
  melt(1);
  EXPECT_DOUBLE_EQ(d.fmax(2), 0.1);
  EXPECT_DOUBLE_EQ(d.fmean(2), d.fmean(1));
  melt(2);
  // The fields peak in different columns, 0.1 at x = 0 and 0.2 at x = 1, so the largest sum is 0.2
  // and not 0.3.
  EXPECT_DOUBLE_EQ(d.fmax(3), 0.2);  // statistics of the cell-wise sum
  EXPECT_NEAR(d.fmean(3), (0.1 + 0.2) / 4, 1e-15);
  melt(5);  // five fields outside the oxide mode: a copy of field 1
  // A true sum would give 0.6, since fields 1 and 5 share the column x = 0.
  EXPECT_DOUBLE_EQ(d.fmax(6), 0.1);
  writable(tracerstuff).oxides_compositions = true;
  melt(4);
  EXPECT_DOUBLE_EQ(d.fmax(5), 0.4);
  // Each field fills a quarter of the cells, so the mean is (0.1 + 0.2 + 0.3 + 0.4) / 4.
  EXPECT_NEAR(d.fmean(5), 1.0 / 4, 1e-15);
}

TEST_F(Diagnostics, CompositionStatistics) {
  writable(control).tracers = true;
  writable(comppars).ncompfields = 2;
  comp = make_field(grid.gl, 0, 2, [](int c, int, int, int z) { return c == 2 ? 0.5 * z : 0.0; });
  calc();
  EXPECT_DOUBLE_EQ(d.cmax(2), 1.5);
  EXPECT_NEAR(d.cmean(2), 0.75, 1e-15);
  // Entries beyond ncompfields stay 0.
  EXPECT_EQ(d.cmax(3), 0.0);
}

TEST_F(Diagnostics, NanSpeedEndsTheRun) {
  // Cell (1, 1, 1) of component 1 of the velocity and of the temperature.
  u(1, 1, 1, 1, 1) = std::numeric_limits<double>::quiet_NaN();
  ::testing::internal::CaptureStdout();
  // The exit happens in a child process, so the NaN is still in u here and has to be cleared
  // before the next calc().
  EXPECT_EXIT(calc(), ::testing::ExitedWithCode(1), "");
  ::testing::internal::GetCapturedStdout();
  temp(1, 1, 1, 1, 1) = std::numeric_limits<double>::quiet_NaN();  // a NaN elsewhere does not stop
  u(1, 1, 1, 1, 1) = 0;
  // Nothing is compared afterwards; the check is that this call returns.
  calc();
}

TEST_F(Diagnostics, StepTimeIsBooked) {
  // A start time one second in the past makes the booked time at least 1 without waiting.
  close_step_diagnostics(dclock() - 1.0);
  EXPECT_GE(timing_totals().ti(timing_t::step), 1.0);
  // The exact count requires that no step was booked in the totals before this call.
  EXPECT_EQ(timing_totals().nt(timing_t::step), 1);
}

}  // namespace
}  // namespace orv
