// mpi-procs: 1 2 4
// The per-step diagnostics and the radial profiles on 1, 2 and 4 processes
// equal, to rounding, those of the same grid held whole by one process; only
// process 0 writes the time series; every process leaves the time loop on
// process 0's stop decision.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "driver/diagnostics.hpp"
#include "driver/rprof_file.hpp"
#include "driver/stop_rules.hpp"
#include "driver_test_grid.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using drvtest::make_field;

// Fields of one record, from functions of the global cell index.
struct Fields {
  FArray<double, 5> temp, rho, eta, u, comp, fmelt, stress;
  // Each value, ghosts included, follows from the global index alone, so a split record and the
  // whole one hold the same number at the same global cell without a halo exchange.
  explicit Fields(const geominfo& g) {
    temp = make_field(g, 0, 1, [](int, int x, int y, int z) { return 0.3 * z + std::sin(0.7 * x) * std::cos(0.4 * y); });
    rho = make_field(g, 0, 1, [](int, int x, int y, int z) { return 2.0 + 0.1 * x - 0.05 * y + 0.2 * z; });
    eta = make_field(g, 0, 1, [](int, int x, int y, int z) { return std::exp(0.5 * x - 0.3 * y + 0.1 * z); });
    u = make_field(g, 1, 4, [](int c, int x, int y, int z) { return std::sin(0.3 * c * x + 0.2 * y) + 0.1 * z; });
    // The remainder keeps the sign of its left side: the ghost at x = y = z = -1 gets -4 % 7 = -4,
    // so component 1 is 0.06 there, on a split record and on the whole one alike.
    comp = make_field(g, 0, 2, [](int c, int x, int y, int z) { return c * 0.1 + 0.01 * ((x + 2 * y + z) % 7); });
    // Component 1 is molten from x = 2 and component 2 from x = 4. Where both are, at y = 7, each
    // holds 0.35 and their sum is 0.70, which is why the largest total must exceed the largest
    // value of component 1.
    fmelt = make_field(g, 0, 2, [](int c, int x, int y, int) { return x >= 2 * c ? 0.05 * y : 0.0; });
    stress = make_field(g, 0, 1, [](int, int x, int y, int z) { return 1.0 + x + y + z; });
  }
};

// Runs the same calculation on grid.gl, this process's share of the box, and on whole, the same
// box complete on each process. A reduction that is missing, or that counts a shared cell twice,
// then shows as a difference.
class MpiDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    // The box comes first: setup_box resets the records that the lines below fill, so a switch set
    // before it would be lost.
    drvtest::setup_box(8, 8, 4);
    testgrid::build_whole(whole);
    writable(control).tracers = true;
    writable(control).melting = true;
    writable(comppars).ncompfields = 2;
    writable(comppars).c_basalt = 1;
    writable(comppars).c_gs = 2;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(tracerstuff).track_grainsize = true;
    writable(meltstuff).nmeltfields = 2;
    writable(refstat).fcond = 0.5;
    // Six values for each level 0 to nztot, here 6 * 5 = 30; budget_of gets the top level back
    // from the size as 30 / 6 - 1 = 4.
    enprof.assign(6 * (grid.nztot + 1), 0.0);
    for (int iz = 0; iz <= grid.nztot; ++iz)
      for (int j = 0; j < 6; ++j) enprof[6 * iz + j] = 0.1 * j + iz;
  }
  void TearDown() override { deallocate_geominfo(whole); }

  step_diagnostics diagnostics(const geominfo& g) {
    const Fields f(g);
    step_diagnostics d;
    allocate_step_diagnostics(d);
    calc_step_diagnostics(d, 1.5, 0.5, MeltBudget{}, drvtest::scalar_of(f.temp), f.u, f.eta, f.comp, f.fmelt,
                          drvtest::scalar_of(f.rho), drvtest::budget_of(enprof), g);
    return d;
  }
  radial_profiles profiles(const geominfo& g) {
    const Fields f(g);
    radial_profiles p;
    // Sized by the global level count even for a split record, because the comparison reads levels
    // 0 to nztot - 1 on every process.
    allocate_radial_profiles(p, grid.nztot);
    calc_radial_profiles(p, drvtest::scalar_of(f.temp), f.u, f.eta, f.comp, f.fmelt, drvtest::scalar_of(f.rho),
                         drvtest::scalar_of(f.stress), {}, {}, g);
    return p;
  }

  geominfo whole;
  std::vector<double> enprof;
};

// The tolerance is absolute near zero and relative for large values: 1e-12 for b = 0, 1e-10 for b
// = 99. Sums over the processes are taken in another order and differ by rounding. A NaN fails.
void expect_close(double a, double b, const std::string& what) {
  EXPECT_NEAR(a, b, 1e-12 * (1 + std::fabs(b))) << what;
}

TEST_F(MpiDiagnostics, AgreeWithTheWholeGrid) {
  const step_diagnostics d = diagnostics(grid.gl);
  const step_diagnostics r = diagnostics(whole);
  const std::vector<std::pair<const char*, std::pair<double, double>>> values = {
      {"topnu", {d.topnu, r.topnu}}, {"botnu", {d.botnu, r.botnu}},       {"rh_gsum", {d.rh_gsum, r.rh_gsum}},
      {"tmin", {d.tmin, r.tmin}},    {"tmean", {d.tmean, r.tmean}},       {"tmax", {d.tmax, r.tmax}},
      {"vmin", {d.vmin, r.vmin}},    {"vrms", {d.vrms, r.vrms}},          {"vmax", {d.vmax, r.vmax}},
      {"etamin", {d.etamin, r.etamin}}, {"etamean", {d.etamean, r.etamean}}, {"etamax", {d.etamax, r.etamax}},
  };
  // Every process checks its own copy, so the combined results have to reach all processes, not
  // process 0 alone.
  for (const auto& [what, v] : values) expect_close(v.first, v.second, what);
  for (int i = 1; i <= 3; ++i) {
    expect_close(d.fmin(i), r.fmin(i), "fmin");
    expect_close(d.fmean(i), r.fmean(i), "fmean");
    expect_close(d.fmax(i), r.fmax(i), "fmax");
  }
  for (int i = 1; i <= max_compfields; ++i) {
    expect_close(d.cmin(i), r.cmin(i), "cmin");
    expect_close(d.cmean(i), r.cmean(i), "cmean");
    expect_close(d.cmax(i), r.cmax(i), "cmax");
  }
  EXPECT_GT(d.fmax(3), d.fmax(1));  // the total melt is a real sum
  EXPECT_GT(d.cmean(2), 0.0);
}

TEST_F(MpiDiagnostics, ProfilesAgreeWithTheWholeGrid) {
  const radial_profiles p = profiles(grid.gl);
  const radial_profiles r = profiles(whole);
  const std::vector<std::pair<const char*, std::pair<const FArray<double, 2>*, const FArray<double, 2>*>>> arrays = {
      {"tprof", {&p.tprof, &r.tprof}},     {"vprof", {&p.vprof, &r.vprof}},     {"vzprof", {&p.vzprof, &r.vzprof}},
      {"vhprof", {&p.vhprof, &r.vhprof}},  {"etaprof", {&p.etaprof, &r.etaprof}}, {"sprof", {&p.sprof, &r.sprof}},
      {"cprof", {&p.cprof, &r.cprof}},     {"fprof", {&p.fprof, &r.fprof}},     {"gsprof", {&p.gsprof, &r.gsprof}},
      {"denprof", {&p.denprof, &r.denprof}},
  };
  for (const auto& [what, a] : arrays)
    for (int iz = 0; iz < grid.nztot; ++iz)
      for (int j = 1; j <= 3; ++j)
        expect_close((*a.first)(j, iz), (*a.second)(j, iz), std::string(what) + " level " + std::to_string(iz));
  EXPECT_GT(p.cprof(1, 0), 0.0);
  EXPECT_GT(p.sprof(3, grid.nztot - 1), p.sprof(2, 0));
  // The block of the file is the same text on every layout.
  EXPECT_EQ(rprof_block(3, 1.0, p, drvtest::budget_of(enprof)), rprof_block(3, 1.0, r, drvtest::budget_of(enprof)));
}

TEST_F(MpiDiagnostics, OnlyProcessZeroWritesTheTimeSeries) {
  drvtest::ScratchDir dir;
  const std::string name = dir.file("p_time.dat");
  drvtest::write_file(name, "");
  step_diagnostics d = diagnostics(grid.gl);
  writable(control).quiet = true;
  record_step(d, 0, 0, 0.0, true, 0, time_row_state{}, name, "", RaftState{});
  record_step(d, 1, 0, 0.5, false, 0, time_row_state{}, name, "", RaftState{});
  // Two calls leave two lines on process 0. Expecting none elsewhere needs a separate scratch
  // folder for each process, since a shared file would show process 0's lines to all.
  EXPECT_EQ(drvtest::lines_of(drvtest::read_file(name)).size(), control.me0 ? 2u : 0u);
}

TEST_F(MpiDiagnostics, EveryProcessTakesProcessZerosStopDecision) {
  writable(timestep).stoptime = "hhmm";
  writable(timestep).finish_at_time = 1e300;
  // Only process 0 has no processor time left.
  writable(timestep).pbstimerequested = mynode_global() == 0 ? 0.0 : 168.0;
  stop_clock_state s;
  std::string stime;
  // Without a common decision process 0 would leave the time loop while the others went on to a
  // collective call that it never joins.
  const bool stop = stop_test(s, 0.0, stime, grid.gl);
  EXPECT_TRUE(stop);
  char zero[10];
  for (int i = 0; i < 10; ++i) zero[i] = stime[i];
  cbroadcast(zero, 10, grid.gl);
  EXPECT_EQ(stime, std::string(zero, 10));
  // With time left everywhere the same clock state gives no stop, so the earlier stop came from
  // process 0's request and is not kept in s.
  writable(timestep).pbstimerequested = 168.0;
  EXPECT_FALSE(stop_test(s, 0.0, stime, grid.gl));
}

}  // namespace
}  // namespace orv
