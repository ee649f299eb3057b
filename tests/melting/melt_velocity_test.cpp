// Melt segregation velocities: the Darcy formulas, cells whose tracers show
// melt and solid already apart, and the wall rules that keep melt from
// leaving through the top and bottom; the Courant limit of the segregation
// step and its heating by the melt's migration.
#include <gtest/gtest.h>

#include "melting/melt_velocity.hpp"
#include "melting/segregation_step.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "tracers/tracer_store.hpp"
#include "tracers/tracer_test_run.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(SegregationVelocity, DarcyFormulas) {
  // Dimensional defaults: darcy 2.943e-10, contrast 500, melt fraction 0.1.
  const SegregationVelocity v = segregation_velocity(500.0, 2.943e-10, 0.1);
  EXPECT_NEAR(v.vs, -1.32435e-9, 1e-20);
  EXPECT_NEAR(v.vm, 1.191915e-8, 1e-19);
  EXPECT_NEAR(0.1 * v.vm + 0.9 * v.vs, 0.0, 1e-24);
  const SegregationVelocity molten = segregation_velocity(500.0, 2.943e-10, 1.0);
  EXPECT_EQ(molten.vs, 0.0);
  EXPECT_EQ(molten.vm, 0.0);
}

// A 4 x 4 two-dimensional box with one rock melt field and a fixed
// contrast (ra_melt drho_thermal / ra0 = 500).
class MeltVelocity : public ::testing::Test {
 protected:
  TracerStore ts;
  FArray<double, 5> f, c;
  FArray<double, 4> t, vm, vs;
  int nx = 0, nz = 0;

  void SetUp() override {
    tracertest::start({4, 1, 4, false, false}, ts, [] { writable(tracerstuff).ntracers = 160; });
    const geominfo& g = grid.gl;
    nx = g.nxpn;
    nz = g.nzpn;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 1;
    writable(meltstuff).melt_segregation = true;
    writable(meltstuff).melt_phase_systems = false;
    writable(meltstuff).darcy_coeff = 2.943e-10;
    writable(meltstuff).ra_melt = 500;
    writable(refstat).drho_thermal = 1;
    writable(refstat).ra0 = 1;
    f.allocate(multi_layout(g, 1));
    c.allocate(multi_layout(g, std::max(comppars.ncompfields, 1)));
    t.allocate(scalar_layout(g));
    vm.allocate(scalar_layout(g));
    vs.allocate(scalar_layout(g));
    f.fill(0.1);
    ts.ntrl(1) = 0;
  }

  // Appends a tracer of the given type at the centre of cell (ix, iz),
  // shifted up by dz (a fraction of the cell).
  void tracer(int ix, int iz, double type, double dz) {
    const geominfo& g = grid.gl;
    const int j = ++ts.ntrl(1);
    ts.tra(1, j, 1) = g.x0 + (ix + 0.5) * g.dx;
    ts.tra(2, j, 1) = 0.5 * g.dy;
    ts.tra(3, j, 1) = g.z(1, iz) + dz * (g.z(0, iz + 1) - g.z(0, iz));
    ts.tra(tracerstuff.typepos, j, 1) = type;
  }

  // Every cell unsegregated: a molten tracer below a solid one.
  void mixed_everywhere() {
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        tracer(ix, iz, 2.5, -0.2);
        tracer(ix, iz, 0.5, 0.2);
      }
  }

  void run() { meltvelocity(f.view(), c.view(), t.view(), vm.view(), vs.view(), ts, nx, 1, nz, 1); }
};

TEST_F(MeltVelocity, PartiallyMoltenCellsSegregateWithNoNetFlux) {
  mixed_everywhere();
  f(2, 0, 1, 1, 1) = 1e-7;  // at the threshold: no segregation
  run();
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      if (ix == 2 && iz == 1) {
        EXPECT_EQ(vs(ix, 0, iz, 1), 0.0);
        EXPECT_EQ(vm(ix, 0, iz, 1), 0.0);
        continue;
      }
      EXPECT_NEAR(vs(ix, 0, iz, 1), -1.32435e-9, 1e-20) << ix << " " << iz;
      EXPECT_NEAR(vm(ix, 0, iz, 1), 1.191915e-8, 1e-19);
    }
}

TEST_F(MeltVelocity, SegregatedCellsStop) {
  // Light melt (vs < 0): a cell with molten tracers only is segregated,
  // with solid ones only it is not, with none it is.
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      if (ix == 0 && iz == 1) tracer(ix, iz, 2.5, 0.0);
      else if (ix == 1 && iz == 1) tracer(ix, iz, 0.5, 0.0);
      else if (ix == 2 && iz == 1) continue;
      else if (ix == 3 && iz == 1) {  // molten above solid: segregated
        tracer(ix, iz, 2.5, 0.3);
        tracer(ix, iz, 0.5, -0.3);
      } else {
        tracer(ix, iz, 2.5, -0.2);
        tracer(ix, iz, 0.5, 0.2);
      }
    }
  run();
  EXPECT_EQ(vs(0, 0, 1, 1), 0.0);
  EXPECT_LT(vs(1, 0, 1, 1), 0.0);
  EXPECT_EQ(vs(2, 0, 1, 1), 0.0);
  EXPECT_EQ(vs(3, 0, 1, 1), 0.0);
  EXPECT_LT(vs(1, 0, 2, 1), 0.0);
}

// No melt leaves through the top or bottom: the ghost layers mirror the
// first cell, whether the melt field's ghosts copy the cell or are empty.
TEST_F(MeltVelocity, TopAndBottomMirror) {
  mixed_everywhere();
  for (double ghost : {0.1, 0.0}) {
    for (int ix = -1; ix <= nx; ++ix) f(ix, 0, -1, 1, 1) = f(ix, 0, nz, 1, 1) = ghost;
    run();
    for (int ix = -1; ix <= nx; ++ix) {
      SCOPED_TRACE(testing::Message() << "ghost melt " << ghost << " ix " << ix);
      EXPECT_EQ(vs(ix, 0, -1, 1), -vs(ix, 0, 0, 1));
      EXPECT_EQ(vs(ix, 0, nz, 1), -vs(ix, 0, nz - 1, 1));
      EXPECT_EQ(vm(ix, 0, -1, 1), -vm(ix, 0, 0, 1));
      EXPECT_EQ(vm(ix, 0, nz, 1), -vm(ix, 0, nz - 1, 1));
      EXPECT_NE(vm(ix, 0, 0, 1), 0.0);
    }
  }
}

TEST_F(MeltVelocity, OffLeavesZero) {
  mixed_everywhere();
  writable(meltstuff).melt_segregation = false;
  vs.fill(1.0);
  vm.fill(1.0);
  run();
  for (std::size_t k = 0; k < vs.size(); ++k) {
    EXPECT_EQ(vs.flat(k), 0.0);
    EXPECT_EQ(vm.flat(k), 0.0);
  }
}

// Melt velocity 1 and solid velocity -1/9 (melt fraction 0.1) in every
// cell of height 0.25, twice that in cells (1, 1) and (0, top): a step of
// 0.25 is a Courant number of exactly 1 in most cells and 2 in those two.
TEST_F(MeltVelocity, CourantLimitHalvesBothAndRefreshesGhosts) {
  mixed_everywhere();
  run();
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double s = (ix == 1 && iz == 1) || (ix == 0 && iz == nz - 1) ? 2.0 : 1.0;
      vm(ix, 0, iz, 1) = s;
      vs(ix, 0, iz, 1) = -s / 9;
    }
  t.fill(1.0);
  f(2, 0, 2, 1, 1) = 0.0;  // no melt: left alone
  vm(2, 0, 2, 1) = 7.0;
  testing::internal::CaptureStdout();
  segregation_cell_pass(f, t, c, t, vm, vs, ::testsupport::walls(), nx, 1, nz, 1, 0.25);
  const std::string out = testing::internal::GetCapturedStdout();
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      if (ix == 2 && iz == 2) continue;
      EXPECT_DOUBLE_EQ(vm(ix, 0, iz, 1), 1.0) << ix << ' ' << iz;
      EXPECT_DOUBLE_EQ(vs(ix, 0, iz, 1), -1.0 / 9) << ix << ' ' << iz;
      EXPECT_EQ(t(ix, 0, iz, 1), 1.0);  // incompressible: no heating
    }
  EXPECT_EQ(vm(2, 0, 2, 1), 7.0);
  // Two warnings, one per reduced cell.
  const std::string w = "WARNING from TraMeltSeg: Courant number >1:";
  ASSERT_NE(out.find(w), std::string::npos) << out;
  EXPECT_NE(out.find(w, out.find(w) + 1), std::string::npos) << out;
  EXPECT_EQ(out.find(w, out.find(w, out.find(w) + 1) + 1), std::string::npos) << out;
  // The ghost above the reduced top cell mirrors its new velocities.
  EXPECT_DOUBLE_EQ(vs(0, 0, nz, 1), 1.0 / 9);
  EXPECT_DOUBLE_EQ(vm(0, 0, nz, 1), -1.0);
}

// A compressible dimensional run: the cell gains dt (vm - vs)^2 eta_magma /
// (k0 rho cp_mix) from the melt's migration (no adiabatic term without a
// dissipation number); a cell whose melt does not move is not heated.
TEST_F(MeltVelocity, MigrationDissipationHeats) {
  mixed_everywhere();
  run();
  writable(control).compressible = true;
  writable(control).dimensional_units = true;
  writable(refstat).di0 = 0;
  writable(meltstuff).eta_magma_dimensional = 10;
  writable(meltstuff).k0_dimensional = 4;
  writable(meltstuff).cp_melt = 2;
  writable(comppars).ncompfieldsnonair = 0;  // no solid fields: the melt is the whole cell
  vm(1, 0, 2, 1) = 0;
  t.fill(1.0);
  FArray<double, 4> rho(scalar_layout(grid.gl));
  rho.fill(3.0);
  const double dt = 1e6;
  segregation_cell_pass(f, t, c, rho, vm, vs, ::testsupport::walls(), nx, 1, nz, 1, dt);
  const double du = 1.191915e-8 + 1.32435e-9;
  const double heat = du * du / (3.0 * (0.1 * 2)) * 10 / 4;
  EXPECT_NEAR(t(2, 0, 1, 1), 1 + dt * heat, 1e-9 * dt * heat);
  EXPECT_EQ(t(1, 0, 2, 1), 1.0);
  writable(control).compressible = false;
  writable(control).dimensional_units = false;
}

}  // namespace
}  // namespace orv
