// Viscosity slots: the layouts, the means, the staggered-point viscosities
// and operator diagonals, the coarse-level restrictions and the stress
// tensor of the momentum residuals, on one process.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parallel/level_records.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/stress_tensor4res.hpp"
#include "rheology/visc_means.hpp"
#include "rheology/visc_to_coarse.hpp"
#include "rheology/viscosity_slots.hpp"
#include "rheology_grid.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

using rheotest::box;
using rheotest::cell_field;
using rheotest::visc_field;

struct LayoutCase {
  bool shear, normal, diff, disl, plast;
  // exx exy exz eyx eyy eyz ezx ezy ezz exmom eymom ezmom econt eratio nviscpoints
  int slots[15];
};

TEST(ViscositySlots, LayoutTable) {
  const LayoutCase cases[] = {
      {false, false, true, false, false, {1, 2, 3, 2, 1, 4, 3, 4, 1, 5, 6, 7, 8, 0, 8}},
      {true, false, true, false, false, {1, 2, 3, 4, 1, 5, 6, 7, 1, 8, 9, 10, 11, 0, 11}},
      {true, true, true, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 13}},
      {false, false, true, true, false, {1, 2, 3, 2, 1, 4, 3, 4, 1, 5, 6, 7, 8, 9, 9}},
      {true, false, true, false, true, {1, 2, 3, 4, 1, 5, 6, 7, 1, 8, 9, 10, 11, 12, 12}},
      {true, true, true, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14}},
      // dislocation creep alone with plasticity: no share slot
      {false, false, false, true, true, {1, 2, 3, 2, 1, 4, 3, 4, 1, 5, 6, 7, 8, 0, 8}},
      // separate normal viscosities need separate shear viscosities
      {false, true, true, false, false, {1, 2, 3, 2, 1, 4, 3, 4, 1, 5, 6, 7, 8, 0, 8}},
  };
  for (const LayoutCase& c : cases) {
    writable(viscostuff).aniso_visc_shear = c.shear;
    writable(viscostuff).aniso_visc_normal = c.normal;
    writable(viscostuff).diffusion_creep = c.diff;
    writable(viscostuff).dislocation_creep = c.disl;
    writable(viscostuff).plasticity = c.plast;
    set_viscosity_slots();
    const viscostuff_t& v = viscostuff;
    const int got[15] = {v.exx, v.exy, v.exz, v.eyx, v.eyy, v.eyz, v.ezx, v.ezy, v.ezz,
                         v.exmom, v.eymom, v.ezmom, v.econt, v.eratio, v.nviscpoints};
    for (int n = 0; n < 15; ++n) EXPECT_EQ(got[n], c.slots[n]) << "case " << (&c - cases) << " entry " << n;
    const int twins[12] = {v.ett, v.etp, v.etr, v.ept, v.epp, v.epr, v.ert, v.erp, v.err, v.etmom, v.epmom, v.ermom};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(twins[n], got[n]);
    if (c.normal && !c.shear) { EXPECT_FALSE(v.aniso_visc_normal); }
  }
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = false;
  writable(viscostuff).dislocation_creep = writable(viscostuff).plasticity = false;
}

TEST(ViscositySlots, Means) {
  struct Case {
    const char* law;
    double i2, i3, i4;
  };
  // means of (1, 4), (1, 2, 4) and (1, 1, 4, 4)
  const Case cases[] = {{"a", 2.5, 7.0 / 3.0, 2.5},
                        {"g", 2.0, std::pow(8.0, 0.333333333), 2.0},
                        {"h", 1.6, 3.0 / 1.75, 1.6}};
  for (const Case& c : cases) {
    writable(viscostuff).visc_interp_law = c.law;
    EXPECT_DOUBLE_EQ(visc_i2(1, 4), c.i2) << c.law;
    EXPECT_DOUBLE_EQ(visc_i3(1, 2, 4), c.i3) << c.law;
    EXPECT_DOUBLE_EQ(visc_i4(1, 1, 4, 4), c.i4) << c.law;
  }
  writable(viscostuff).visc_interp_law = "g";
  EXPECT_NE(visc_i3(8, 8, 8), 2.0);
  // free-surface mean: zeros left out, the rest scaled by their fraction
  EXPECT_EQ(visc_i4_fs(0, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(visc_i4_fs(0, 6, 0, 0), 1.5);
  EXPECT_DOUBLE_EQ(visc_i4_fs(2, 2, 2, 0), 0.75 * std::pow(8.0, 0.333333333));
  writable(viscostuff).visc_interp_law = "a";
  EXPECT_DOUBLE_EQ(visc_i4_fs(2, 0, 6, 0), 2.0);
  EXPECT_DOUBLE_EQ(visc_i4_fs(3, 3, 0, 3), 2.25);
  writable(viscostuff).visc_interp_law = "x";
  EXPECT_ENDS_RUN(visc_i2(1, 1), "unknown viscosity interpolation law");
  writable(viscostuff).visc_interp_law = "g";
}

// One cell of viscosity 100 in a box of viscosity 1 with square cells: the
// four edges of each kind around it average 100 with three ones; the faces
// of the cell see twice the cell sum and four such edges.
TEST(InterpVisc, SingleStiffCell) {
  struct Case {
    const char* law;
    double edge;
  };
  const Case cases[] = {{"a", 103.0 / 4.0}, {"g", std::sqrt(10.0)}, {"h", 4.0 / 3.01}};
  for (const Case& c : cases) {
    box(4, 4, 4, c.law);
    const geominfo& g = grid.gl;
    ASSERT_DOUBLE_EQ(g.dx, g.dz(0, 1) * 2);
    FArray<double, 5> eta = visc_field(g, 1.0);
    eta(1, 1, 1, 1, viscostuff.exx) = 100.0;
    FArray<double, 4> rho = cell_field(g);
    interp_visc(eta, rho, g, true);
    const viscostuff_t& s = viscostuff;
    auto e = [&](int i, int j, int k, int slot) { return eta(i, j, k, 1, slot); };
    for (int a = 1; a <= 2; ++a)
      for (int b = 1; b <= 2; ++b) {
        EXPECT_DOUBLE_EQ(e(a, b, 1, s.exy), c.edge) << c.law;
        EXPECT_DOUBLE_EQ(e(a, 1, b, s.exz), c.edge) << c.law;
        EXPECT_DOUBLE_EQ(e(1, a, b, s.eyz), c.edge) << c.law;
      }
    EXPECT_DOUBLE_EQ(e(1, 1, 2, s.exy), 1.0);
    EXPECT_DOUBLE_EQ(e(3, 1, 1, s.exz), 1.0);
    const double d2 = 1.0 / (g.dx * g.dx);
    const double face = -(2.0 * 101.0 + 4.0 * c.edge) * d2;
    for (int a = 1; a <= 2; ++a) {
      EXPECT_NEAR(e(a, 1, 1, s.exmom), face, 1e-9 * std::abs(face)) << c.law;
      EXPECT_NEAR(e(1, a, 1, s.eymom), face, 1e-9 * std::abs(face)) << c.law;
      EXPECT_NEAR(e(1, 1, a, s.ezmom), face, 1e-9 * std::abs(face)) << c.law;
    }
    EXPECT_DOUBLE_EQ(e(3, 1, 1, s.exmom), -8.0 * d2);
    EXPECT_NEAR(e(1, 1, 1, s.econt), 6.0 * d2 / face, 1e-12);
    EXPECT_NEAR(e(3, 3, 3, s.econt), -6.0 / 8.0, 1e-12);
  }
}

TEST(InterpVisc, UniformFieldUnderEveryLaw) {
  for (const char* law : {"a", "g", "h"}) {
    box(4, 4, 4, law);
    FArray<double, 5> eta = visc_field(grid.gl, 7.0);
    FArray<double, 4> rho = cell_field(grid.gl);
    interp_visc(eta, rho, grid.gl, true);
    for (int slot : {viscostuff.exy, viscostuff.exz, viscostuff.eyz})
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(eta(2, 1, k, 1, slot), 7.0, 1e-12) << law;
  }
}

TEST(InterpVisc, ZeroViscosityAir) {
  box(4, 4, 4, "a");
  writable(bcs).free_surface_duretz = true;
  FArray<double, 5> eta = visc_field(grid.gl, 2.0);
  FArray<double, 4> rho = cell_field(grid.gl);
  const viscostuff_t& s = viscostuff;
  // air in layers 3 and the ghost above
  for (int k = 3; k <= 4; ++k)
    for (int j = -1; j <= 4; ++j)
      for (int i = -1; i <= 4; ++i) eta(i, j, k, 1, s.exx) = 0.0;
  eta(1, 1, 2, 1, s.exx) = 0.0;  // one air cell under the surface
  interp_visc(eta, rho, grid.gl, true);
  // x-z edge between two air cells above and two rock cells below
  EXPECT_EQ(eta(2, 2, 3, 1, s.exz), 0.0);
  EXPECT_EQ(eta(2, 2, 3, 1, s.ezx), 0.0);
  // edge with one air cell and three rock cells
  EXPECT_DOUBLE_EQ(eta(1, 1, 2, 1, s.exy), 0.75 * 2.0);
  // faces between two air cells, and the air cell's continuity slot
  EXPECT_EQ(eta(2, 2, 4, 1, s.ezmom), 0.0);
  EXPECT_EQ(eta(2, 2, 3, 1, s.exmom), 0.0);
  EXPECT_NE(eta(2, 2, 3, 1, s.ezmom), 0.0);
  EXPECT_EQ(eta(2, 2, 3, 1, s.econt), 0.0);
  EXPECT_LT(eta(2, 2, 2, 1, s.econt), 0.0);
  writable(bcs).free_surface_duretz = false;
}

TEST(ViscCellContrast, PrintsTheLargestRatio) {
  box(4, 4, 4, "a");
  writable(control).quiet = false;
  FArray<double, 5> eta = visc_field(grid.gl, 1.0);
  eta(1, 2, 2, 1, viscostuff.exx) = 8.0;
  testing::internal::CaptureStdout();
  visc_cell_contrast(eta, grid.gl);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Inter-cell visc jump in x,y,z:  8.00E+00  8.00E+00  8.00E+00\n");
  eta.fill(0.0);
  testing::internal::CaptureStdout();
  visc_cell_contrast(eta, grid.gl);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Inter-cell visc jump in x,y,z:  5.00E-01  5.00E-01  5.00E-01\n");
}

// Coarse record of the current grid at half the cell count in the named directions.
geominfo coarse_record(int nx, int ny, int nz) {
  geominfo gc;
  coarse_geominfo(nx, ny, nz, grid.nbtot, 1, 1, 1, 1, gc, grid.gl);
  return gc;
}

double smooth(double x, double y, double z) { return std::exp(std::sin(3 * x) + std::cos(2 * y) * z + z); }

// Largest error of the isotropic restriction of a smooth field against the
// field at the coarse centres.
double restriction_error(int n) {
  box(n, n, n, "g");
  const geominfo& g = grid.gl;
  FArray<double, 5> ef = visc_field(g);
  for (int k = -1; k <= n; ++k)
    for (int j = -1; j <= n; ++j)
      for (int i = -1; i <= n; ++i) ef(i, j, k, 1, 1) = smooth((i + 0.5) * g.dx, (j + 0.5) * g.dy, g.z(1, k));
  geominfo gc = coarse_record(n / 2, n / 2, n / 2);
  FArray<double, 5> ec = visc_field(gc);
  FArray<double, 4> rhoc = cell_field(gc);
  visc_to_coarse_iso(ef, rhoc, ec, gc);
  double err = 0;
  for (int k = 0; k < n / 2; ++k)
    for (int j = 0; j < n / 2; ++j)
      for (int i = 0; i < n / 2; ++i)
        err = std::max(err, std::abs(ec(i, j, k, 1, 1) - smooth((i + 0.5) * gc.dx, (j + 0.5) * gc.dy, gc.z(1, k))));
  return err;
}

TEST(ViscToCoarse, IsotropicRestrictionIsSecondOrder) {
  const double e16 = restriction_error(16), e32 = restriction_error(32);
  EXPECT_GT(e16 / e32, 3.5);
  EXPECT_LT(e16 / e32, 4.5);
}

TEST(ViscToCoarse, UniformFieldFillsEverySlot) {
  for (bool aniso : {false, true}) {
    box(8, 8, 8, "g");
    writable(viscostuff).aniso_visc_shear = aniso;
    writable(viscostuff).aniso_visc_normal = aniso;
    set_viscosity_slots();
    FArray<double, 5> ef = visc_field(grid.gl, 3.0);
    FArray<double, 4> rho = cell_field(grid.gl);
    interp_visc(ef, rho, grid.gl, true);
    geominfo gc = coarse_record(4, 4, 4);
    FArray<double, 5> ec = visc_field(gc, -1.0);
    FArray<double, 4> rhoc = cell_field(gc);
    visc_to_coarse_nnsame(ef, grid.gl, rhoc, ec, gc);
    // every normal and shear slot on the walls of the sub-block, and with the
    // anisotropic restriction in the ghost layer as well
    const int lo = aniso ? -1 : 0;
    for (int slot = 1; slot < viscostuff.exmom; ++slot)
      for (int k = lo; k <= 4; ++k)
        for (int i = lo; i <= 4; ++i) EXPECT_NEAR(ec(i, 2, k, 1, slot), 3.0, 1e-12) << aniso << " slot " << slot;
    // and the diagonals as on a fine grid of the coarse spacing
    box(4, 4, 4, "g");
    writable(viscostuff).aniso_visc_shear = aniso;
    writable(viscostuff).aniso_visc_normal = aniso;
    set_viscosity_slots();
    FArray<double, 5> ref = visc_field(grid.gl, 3.0);
    interp_visc(ref, rhoc, grid.gl, true);
    for (int slot = viscostuff.exmom; slot <= viscostuff.econt; ++slot)
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
          EXPECT_NEAR(ec(i, 1, k, 1, slot), ref(i, 1, k, 1, slot), 1e-9 * std::abs(ref(i, 1, k, 1, slot)));
    deallocate_geominfo(gc);
  }
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = false;
}

// The restriction needs the fine shear slots beyond the walls, but the fine
// field is its level's operator: its edge viscosities on the plus walls
// (which the ghost rule of cells would overwrite) stay as built.
TEST(ViscToCoarse, AnisotropicRestrictionLeavesTheFineFieldAsBuilt) {
  box(8, 8, 8, "g");
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = true;
  set_viscosity_slots();
  const geominfo& g = grid.gl;
  FArray<double, 5> ef = visc_field(g);
  for (int k = -1; k <= 8; ++k)
    for (int j = -1; j <= 8; ++j)
      for (int i = -1; i <= 8; ++i) ef(i, j, k, 1, 1) = smooth((i + 0.5) * g.dx, (j + 0.5) * g.dy, g.z(1, k));
  FArray<double, 4> rho = cell_field(g);
  interp_visc(ef, rho, g, true);
  FArray<double, 5> before = visc_field(g);
  std::copy(ef.data(), ef.data() + ef.size(), before.data());
  geominfo gc = coarse_record(4, 4, 4);
  FArray<double, 5> ec = visc_field(gc);
  FArray<double, 4> rhoc = cell_field(gc);
  visc_to_coarse_nnsame(ef, g, rhoc, ec, gc);
  for (std::size_t n = 0; n < ef.size(); ++n) ASSERT_EQ(ef.data()[n], before.data()[n]) << n;
  deallocate_geominfo(gc);
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = false;
}

TEST(ViscToCoarse, AnisotropicNormalSlotsOfAlternatingCells) {
  box(8, 8, 8, "a");
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = true;
  set_viscosity_slots();
  FArray<double, 5> ef = visc_field(grid.gl);
  for (int k = -1; k <= 8; ++k)
    for (int j = -1; j <= 8; ++j)
      for (int i = -1; i <= 8; ++i) ef(i, j, k, 1, 1) = (i + 8) % 2 == 0 ? 2.0 : 8.0;
  FArray<double, 4> rho = cell_field(grid.gl);
  interp_visc(ef, rho, grid.gl, true);
  geominfo gc = coarse_record(4, 4, 4);
  FArray<double, 5> ec = visc_field(gc);
  FArray<double, 4> rhoc = cell_field(gc);
  visc_to_coarse_tharne(ef, rhoc, ec, gc);
  EXPECT_DOUBLE_EQ(ec(1, 1, 1, 1, viscostuff.exx), 4.0);  // series along x: sqrt(p q)
  EXPECT_DOUBLE_EQ(ec(1, 1, 1, 1, viscostuff.eyy), 5.0);  // parallel: (p + q)/2
  EXPECT_DOUBLE_EQ(ec(1, 1, 1, 1, viscostuff.ezz), 5.0);
  deallocate_geominfo(gc);
  geominfo bad = coarse_record(4, 4, 8);
  FArray<double, 5> eb = visc_field(bad);
  FArray<double, 4> rb = cell_field(bad);
  EXPECT_ENDS_RUN(visc_to_coarse_tharne(ef, rb, eb, bad),
                  "Error in visc_to_coarse_tharne: Not a factor of 2 : +4 +4 +8 +8 +8 +8");
  deallocate_geominfo(bad);
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = false;
}

// Simple shear vx = z with uniform viscosity 2: the x-z stress is 2 on every
// interior edge and the normal stresses vanish.
TEST(StressTensor4Res, SimpleShearInABox) {
  box(4, 4, 4, "a");
  const geominfo& g = grid.gl;
  FArray<double, 5> u(rheotest::vp_bounds_of(g));
  for (int k = -1; k <= 4; ++k)
    for (int j = -1; j <= 5; ++j)
      for (int i = -1; i <= 5; ++i) u(i, j, k, 1, 1) = g.z(1, k);
  FArray<double, 5> eta = visc_field(g, 2.0);
  FArray<double, 4> rho = cell_field(g);
  FArray<double, 5> s(tensor_field_bounds(4, 4, 4, 1));
  calc_stress_tensor4res(u, rho, eta, s, g);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(s(i, j, k, 1, 3), 2.0, 1e-12);
        for (int c : {1, 2, 5, 6, 9}) EXPECT_NEAR(s(i, j, k, 1, c), 0.0, 1e-12);
      }
}

// Compressible run, vertical flow w through a density that varies with height.
TEST(StressTensor4Res, AnelasticDivergence) {
  box(4, 4, 4, "a");
  writable(control).compressible = true;
  const geominfo& g = grid.gl;
  FArray<double, 5> u(rheotest::vp_bounds_of(g));
  for (int k = -1; k <= 4; ++k)
    for (int j = -1; j <= 5; ++j)
      for (int i = -1; i <= 5; ++i) u(i, j, k, 1, 3) = 0.5;
  FArray<double, 5> eta = visc_field(g, 1.0);
  FArray<double, 4> rho = cell_field(g);
  for (int k = -1; k <= 4; ++k)
    for (int j = -1; j <= 4; ++j)
      for (int i = -1; i <= 4; ++i) rho(i, j, k, 1) = 2.0 + g.z(1, k) * g.z(1, k);
  FArray<double, 5> s(tensor_field_bounds(4, 4, 4, 1));
  calc_stress_tensor4res(u, rho, eta, s, g);
  for (int k = 0; k < 4; ++k) {
    const double divv =
        -0.5 * 0.5 * (rho(1, 1, k + 1, 1) - rho(1, 1, k - 1, 1)) / (rho(1, 1, k, 1) * (g.dz(0, k) + g.dz(1, k)));
    EXPECT_NEAR(s(1, 1, k, 1, 9), -2.0 / 3.0 * divv, 1e-12);
    EXPECT_NEAR(s(1, 1, k, 1, 1), -2.0 / 3.0 * divv, 1e-12);
  }
  writable(control).compressible = false;
}

}  // namespace
}  // namespace orv
