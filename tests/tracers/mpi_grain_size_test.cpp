// Grain-size evolution on tracers under mpirun: in a dimensional box with a
// uniform shear and a uniform upward flow, every tracer away from the walls
// grows by the single-phase law at its own temperature with the damage work
// and stress of the flow, except those that crossed a transition height
// during the step, which are reset; the damage work is the dissipation times
// the dislocation share of the rheology; a tracer sees the same damage work
// and stress on every process layout.
// mpi-procs: 1 2 4 8
#include <gtest/gtest.h>

#include <cmath>

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "rheology/dissipation.hpp"
#include "rheology/grain_growth.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/grain_size_evolution.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

constexpr double shear = 1e-15;   // dvx/dz, 1/s
constexpr double upward = 3e-9;   // vz, m/s
constexpr double dt = 2e13;       // s: 60 km upwards

struct Flow {
  FArray<double, 5> u, eta;
  FArray<double, 4> stress, diss;
};

// Slots for the given creep switches, a uniform viscosity with share 0.5
// where the slot exists, the shear and upward flow.
Flow make_flow(bool diffusion, bool dislocation) {
  const geominfo& g = grid.gl;
  writable(viscostuff).diffusion_creep = diffusion;
  writable(viscostuff).dislocation_creep = dislocation;
  set_viscosity_slots();
  Flow f;
  f.u = FArray<double, 5>(vp_layout(g));
  f.eta = FArray<double, 5>(multi_layout(g, viscostuff.nviscpoints));
  f.stress = FArray<double, 4>(scalar_layout(g));
  f.diss = FArray<double, 4>(scalar_layout(g));
  f.eta.fill(1e21);
  if (viscostuff.eratio > 0)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int k = -1; k <= g.nzpn; ++k)
        for (int j = -1; j <= g.nypn; ++j)
          for (int i = -1; i <= g.nxpn; ++i) f.eta(i, j, k, ib, viscostuff.eratio) = 0.5;
  f.u.fill(0.0);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn + 1; ++j)
        for (int i = -1; i <= g.nxpn + 1; ++i) {
          f.u(i, j, k, ib, 1) = shear * grid.zl(1, k);
          f.u(i, j, k, ib, 3) = upward;
        }
  return f;
}

// A value of an owned cell away from the top and bottom walls (the same
// everywhere there).
double interior_value(const FArray<double, 4>& a) {
  const geominfo& g = grid.gl;
  double v = 0.0, n = 0.0;
  for (int k = 0; k < g.nzpn; ++k) {
    const int kg = g.iz0 + k;
    if (kg >= 1 && kg <= grid.nztot - 2 && n == 0.0) {
      v = a(0, 0, k, 1);
      n = 1.0;
    }
  }
  double sums[2] = {v, n};
  grsum(sums, 2, g);
  return sums[0] / sums[1];
}

TEST(MpiGrainSize, TracersGrowWithTheFlowsDamageOrResetAtTransitions) {
  TracerStore ts;
  tracertest::Box box;
  box.nx = box.ny = box.nz = 8;
  tracertest::start(box, ts, [] {
    writable(control).dimensional_units = true;
    writable(bcs).topt_val = 300.0;
    writable(tracerstuff).ntracers = 2000;
    writable(tracerstuff).tracers_temperature = true;
    writable(tracerstuff).track_grainsize = true;
  });
  writable(control).quiet = true;
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ASSERT_GT(t.temppos, 0);
  ASSERT_GT(t.gspos, 0);
  writable(viscostuff).rheopref.fill(1e-12);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      r[t.temppos - 1] = 1300.0 + r[2] / 1e4;
      EXPECT_EQ(r[t.gspos - 1], 100.0);
    }

  // The damage work is the dissipation times the dislocation share: half
  // with both mechanisms, none with diffusion creep alone, all without it.
  const struct {
    bool diffusion, dislocation;
    double share;
  } shares[] = {{true, true, 0.5}, {true, false, 0.0}, {false, true, 1.0}};
  for (const auto& s : shares) {
    Flow f = make_flow(s.diffusion, s.dislocation);
    FArray<double, 4> raw(scalar_layout(g));
    vp_sidesbcs(f.u.view(), g, ::testsupport::walls());
    visc_diss(f.u.view(), f.eta.view(), raw.view(), g);
    TracerStore copy = ts;
    gsevolution(copy, 0.0, f.u.view(), f.eta.view(), f.stress.view(), f.diss.view(), g, ::testsupport::walls());
    EXPECT_NEAR(interior_value(f.diss), s.share * interior_value(raw), 1e-12 * interior_value(raw));
  }

  Flow f = make_flow(true, true);
  gsevolution(ts, dt, f.u.view(), f.eta.view(), f.stress.view(), f.diss.view(), g, ::testsupport::walls());
  const double di = interior_value(f.diss), si = interior_value(f.stress);
  ASSERT_GT(di, 0.0);
  ASSERT_GT(si, 0.0);
  int grown = 0, reset = 0, bad = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      const double z = r[2];
      if (z < grid.zg(1, 1) || z > grid.zg(1, grid.nztot - 2)) continue;
      const double zold = z - dt * upward;
      bool crossed = false;
      for (double depth : {500000.0, 660000.0}) {
        const double h = 2890000.0 - depth;
        crossed = crossed || (zold < h && z > h);
      }
      const double expect = crossed ? 5.0 : grow_single_phase(100.0, dt, r[t.temppos - 1], 0.0, si, di);
      ++(crossed ? reset : grown);
      if (!(std::abs(r[t.gspos - 1] - expect) <= 1e-12 * expect) && bad++ < 5)
        ADD_FAILURE() << "tracer at height " << z << ": " << r[t.gspos - 1] << " vs " << expect;
    }
  int counts[2] = {grown, reset};
  gisum(counts, 2, g);
  EXPECT_GT(counts[0], 100);
  EXPECT_GT(counts[1], 10);
}

// With y walls and a periodic x, a uniform shear through a viscosity that
// rises linearly along y makes the damage work and the stress linear in y:
// every tracer between the first and the last cell centre in y then sees
// the same values on every process layout (the box splits along y on 2 and
// 4 processes, along y and z on 8), also in the half cells next to another
// sub-block.
TEST(MpiGrainSize, TracersSeeTheSameFieldsOnEveryLayoutSplitInY) {
  TracerStore ts;
  tracertest::Box box;
  box.nx = 4;
  box.ny = 16;
  box.nz = 8;
  tracertest::start(box, ts, [] {
    writable(control).dimensional_units = true;
    writable(bcs).topt_val = 300.0;
    writable(bcs).y_bc = "rr";
    writable(tracerstuff).ntracers = 2000;
    writable(tracerstuff).tracers_temperature = true;
    writable(tracerstuff).track_grainsize = true;
  });
  writable(control).quiet = true;
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  ASSERT_FALSE(bcs.y_periodic);
  writable(viscostuff).rheopref.fill(1e-12);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) ts.record(i, ib)[t.temppos - 1] = 1600.0;

  Flow f = make_flow(true, true);
  const auto eta_of_row = [](double row) { return 1e21 * (1.0 + 0.5 * row); };
  for (int s = 1; s <= viscostuff.nviscpoints; ++s) {
    if (s == viscostuff.eratio) continue;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int k = -1; k <= g.nzpn; ++k)
        for (int j = -1; j <= g.nypn; ++j)
          for (int i = -1; i <= g.nxpn; ++i) f.eta(i, j, k, ib, s) = eta_of_row(g.iy0 + j);
  }
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn + 1; ++j)
        for (int i = -1; i <= g.nxpn + 1; ++i) f.u(i, j, k, ib, 3) = 0.0;  // no vertical flow: no crossing
  gsevolution(ts, dt, f.u.view(), f.eta.view(), f.stress.view(), f.diss.view(), g, ::testsupport::walls());
  // Damage work and stress per unit viscosity, the same in every cell away
  // from the top and bottom (local layer 1 is such a cell on every layout).
  const double di = f.diss(0, 0, 1, 1) / eta_of_row(g.iy0), si = f.stress(0, 0, 1, 1) / eta_of_row(g.iy0);
  ASSERT_GT(di, 0.0);
  ASSERT_GT(si, 0.0);
  int checked = 0, bad = 0;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      const double y = r[1] / g.dy - 0.5, z = r[2];
      if (y < 0.0 || y > grid.nytot - 1 || z < grid.zg(1, 1) || z > grid.zg(1, grid.nztot - 2)) continue;
      const double eta = eta_of_row(y);
      const double expect = grow_single_phase(100.0, dt, 1600.0, 0.0, si * eta, di * eta);
      ++checked;
      if (!(std::abs(r[t.gspos - 1] - expect) <= 1e-10 * expect) && bad++ < 5)
        ADD_FAILURE() << "tracer at y " << r[1] << ", height " << z << ": " << r[t.gspos - 1] << " vs " << expect;
    }
  gisum(&checked, 1, g);
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace orv
