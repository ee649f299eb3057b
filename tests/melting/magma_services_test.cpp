// The magma-conductivity enhancement of a melt fraction, and the gradient of
// the wet adiabat on the horizontal faces: the dry adiabat on solid and
// fully molten faces, the slope of the melting temperature (mixed with the
// dry adiabat by the latent-heat weight) on partly molten ones, at the walls
// as inside; the rules that rewrite the magma share of the face
// conductivities, and the conduction of the wet adiabat by that share.
#include <gtest/gtest.h>

#include <cmath>

#include "energy/energy_fixture.hpp"
#include "energy/energy_step.hpp"
#include "energy/magma_conductivity.hpp"
#include "material/conductivity.hpp"
#include "material/effective_properties.hpp"
#include "melting/wet_adiabat.hpp"
#include "params/param_table.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

TEST(MagmaServices, ConductivityEnhancement) {
  writable(meltstuff) = meltstuff_t();
  writable(meltstuff).magma_tcond_max = 1e10;
  const struct {
    double f, expected, tol;
  } cases[] = {{0, 1.9147e-5, 1e-9}, {0.3, 14.561, 1e-3}, {0.35, 99999, 1e-6}, {0.4, 6.4264e8, 1e4}, {1, 9999999997.8, 0.1}};
  for (const auto& c : cases) EXPECT_NEAR(tcond_magma(c.f), c.expected, c.tol) << c.f;
}

// A 4 x 1 x 4 box of unit depth; basalt (field 1) and harzburgite (field 2)
// with one basalt melt field; a linear solidus 1 + 2 x depth, so the melting
// temperature falls upward with slope -2.
class WetAdiabat : public ::testing::Test {
 protected:
  void SetUp() override {
    params::assign_defaults();
    energytest::build({4, 1, 4});
    writable(refstat).di0 = 0.5;
    writable(comppars).ncompfields = writable(comppars).ncompfieldsrock = 2;
    writable(comppars).c_basalt = 1;
    writable(comppars).c_harz = 2;
    writable(meltstuff).m_basalt = 1;
    writable(meltstuff).nmeltfields = writable(meltstuff).nmeltfieldsrock = 1;
    writable(meltstuff).solidus_function = "linear";
    writable(meltstuff).tsol0 = 1.0;
    writable(meltstuff).dtsol_dz = 2.0;
    writable(meltstuff).latent_dtmelt = 1.0;
    // One material layer: expansivity 1 + half-level / 10, heat capacity 2.
    writable(phase_change).nphase_systems = 1;
    writable(phase_change).effective_cp_alpha = false;
    writable(refstat).perplex_properties = false;
    writable(refstat).nlyr(1) = 1;
    writable(refstat).expanref.allocate(Range{0, 8}, Range{1, 1}, Range{1, 1});
    writable(refstat).cpref.allocate(Range{0, 8}, Range{1, 1}, Range{1, 1});
    for (int k = 0; k <= 8; ++k) {
      writable(refstat).expanref(k, 1, 1) = 1 + 0.1 * k;
      writable(refstat).cpref(k, 1, 1) = 2;
    }
    const geominfo& g = grid.gl;
    t.allocate(scalar_layout(g));
    dtdz.allocate(scalar_layout(g));
    c.allocate(multi_layout(g, 2));
    f.allocate(multi_layout(g, 1));
    for (int iz = -1; iz <= 4; ++iz)
      for (int iy = -1; iy <= 1; ++iy)
        for (int ix = -1; ix <= 4; ++ix) {
          t(ix, iy, iz, 1) = 1.5 - 0.1 * iz;
          c(ix, iy, iz, 1, 1) = 0.3;
          c(ix, iy, iz, 1, 2) = 0.6;
        }
  }
  void TearDown() override {
    writable(refstat).expanref.deallocate();
    writable(refstat).cpref.deallocate();
    writable(phase_change) = phase_change_t();
    params::assign_defaults();
  }
  // Melt fraction mf in column ix of every level.
  void melt_column(int ix, double mf) {
    for (int iz = -1; iz <= 4; ++iz)
      for (int iy = -1; iy <= 1; ++iy) f(ix, iy, iz, 1, 1) = mf;
  }
  double dry(int ix, int iz) const {
    const double tc = (t(ix, 0, iz, 1) + t(ix, 0, iz - 1, 1)) / 2;
    const double tp = (t(ix, 0, iz, 1) + t(ix, 0, std::min(iz + 1, 4), 1)) / 2;
    const double tm = (t(ix, 0, iz - 1, 1) + t(ix, 0, std::max(iz - 2, -1), 1)) / 2;
    const double cc[2] = {0.3, 0.6}, fc[1] = {f(ix, 0, iz, 1, 1)};
    return -0.5 * tc * eff_expan_energy(iz, 0, tc, tp, tm, cc, fc) / eff_cp_energy(iz, 0, tc, tp, tm, cc, fc);
  }
  FArray<double, 4> t, dtdz;
  FArray<double, 5> c, f;
};

TEST_F(WetAdiabat, DrySlopeOfMeltingTemperatureAndMix) {
  melt_column(0, 0.0);
  melt_column(1, 1 - 5e-5);  // counts as fully molten
  melt_column(2, 0.2);
  melt_column(3, 0.2);
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  for (int iz = 0; iz <= 4; ++iz)
    for (int iy = -1; iy <= 1; ++iy) {
      EXPECT_NE(dry(0, iz), 0.0);
      EXPECT_DOUBLE_EQ(dtdz(0, iy, iz, 1), dry(0, iz)) << iz;
      EXPECT_DOUBLE_EQ(dtdz(1, iy, iz, 1), dry(1, iz)) << iz;
      // No composition dependence: weight 1, the melting temperature's slope
      // alone, also across the half cell at each wall.
      EXPECT_NEAR(dtdz(2, iy, iz, 1), -2.0, 1e-12) << iz << ' ' << iy;
    }
  for (int ix = -1; ix <= 4; ++ix) EXPECT_EQ(dtdz(ix, 0, -1, 1), 0.0);
  EXPECT_EQ(dtdz(-1, 0, 2, 1), 0.0);  // a ghost column outside the grid record's rows
  EXPECT_EQ(dtdz(4, 0, 2, 1), 0.0);

  // A depletion-dependent solidus changes the melting temperature by 1 per
  // unit of melt fraction, as much as the latent heat: weight 1/2.
  writable(meltstuff).c_dependent_solidus = true;
  writable(meltstuff).deltatsol_depletion_dimensional = 1.0;
  writable(refstat).deltat_dimensional = 1.0;
  writable(phase_change).basalt_frac_ref = 1.0;
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  for (int iz = 0; iz <= 4; ++iz) EXPECT_NEAR(dtdz(3, 0, iz, 1), 0.5 * -2.0 + 0.5 * dry(3, iz), 1e-12) << iz;
}

// Face conductivities: a non-magma part of 3 and a magma share of 1e4 on
// every face; melt-free cells; temperature 1.5 - 0.1 iz (falling upward by
// 0.4 per unit height, less than the dry adiabat's fall there).
class MagmaShares : public WetAdiabat {
 protected:
  void SetUp() override {
    WetAdiabat::SetUp();
    writable(control).dimensional_units = true;
    writable(meltstuff).magma_effective_tcond = true;
    writable(meltstuff).magma_tcond_max = 1e10;
    writable(meltstuff).eta_magma_dimensional = 10;
    const geominfo& g = grid.gl;
    k.allocate(multi_layout(g, 6));
    for (FArray<double, 4>* a : {&rho, &cp, &expan, &div}) {
      a->allocate(scalar_layout(g));
      a->fill(1.0);
    }
    reset_shares();
  }
  void TearDown() override {
    writable(control).dimensional_units = false;
    WetAdiabat::TearDown();
  }
  void reset_shares() {
    for (int d = 1; d <= 3; ++d) {
      for (int iz = -1; iz <= 4; ++iz)
        for (int iy = -1; iy <= 1; ++iy)
          for (int ix = -1; ix <= 4; ++ix) {
            k(ix, iy, iz, 1, d) = 3 + 1e4;
            k(ix, iy, iz, 1, d + 3) = 1e4;
          }
    }
  }
  void rewrite(const char* mode) {
    writable(meltstuff).magma_tcond_mode = mode;
    calc_fluxbased_tcond_magma(t, c, f, rho, cp, expan, k, 4, 1, 4, 1);
  }
  FArray<double, 5> k;
  FArray<double, 4> rho, cp, expan, div;
};

TEST_F(MagmaShares, RulesOfTheShares) {
  rewrite("constant  ");
  EXPECT_EQ(k(1, 0, 2, 1, 6), 1e4);
  EXPECT_EQ(k(1, 0, 2, 1, 4), 1e4);
  // Dry adiabat of the face against the temperature's fall of 0.4.
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  const double sa = -(-0.4 - dtdz(1, 0, 2, 1));
  ASSERT_LT(sa, 0.0);  // stable: the temperature falls slower than the adiabat
  rewrite("step");
  EXPECT_EQ(k(1, 0, 2, 1, 6), 0.0);
  EXPECT_EQ(k(1, 0, 2, 1, 3), 3.0);
  EXPECT_EQ(k(1, 0, 2, 1, 4), 1e4);  // the horizontal shares stay

  // A temperature falling fast upward: unstable by 10 - |adiabat|.
  for (int iz = -1; iz <= 4; ++iz)
    for (int iy = -1; iy <= 1; ++iy)
      for (int ix = -1; ix <= 4; ++ix) t(ix, iy, iz, 1) = 5.0 - 2.5 * iz + 0.1 * ix;
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  const double dtdd = 10.0 + dtdz(1, 0, 2, 1);
  ASSERT_GT(dtdd, 0.0);
  reset_shares();
  rewrite("Tgradient");
  // Melt-free faces: gradient scale 1e5 K/m.
  EXPECT_NEAR(k(1, 0, 2, 1, 4), (3 + 1e4) * 0.1 / (0.25 * 1e5), 1e-9);
  EXPECT_NEAR(k(1, 0, 2, 1, 1), 3 + (3 + 1e4) * 0.1 / (0.25 * 1e5), 1e-9);
  EXPECT_NEAR(k(1, 0, 2, 1, 6), 1e4 * dtdd / 1e5, 1e-9);
  reset_shares();
  rewrite("viscous");
  const double l = 0.5;  // face 2 lies mid-depth
  EXPECT_NEAR(k(1, 0, 2, 1, 6), std::pow(l, 4) * dtdd / (18 * 10.0), 1e-12);
  EXPECT_EQ(k(1, 0, 0, 1, 6), 0.0);  // the bottom wall
  reset_shares();
  rewrite("inviscid");
  EXPECT_NEAR(k(1, 0, 2, 1, 6), std::sqrt(std::pow(l, 4) * dtdd / 16), 1e-12);
  EXPECT_NEAR(k(1, 0, 2, 1, 3), 3 + std::sqrt(std::pow(l, 4) * dtdd / 16), 1e-12);
  EXPECT_ENDS_RUN(rewrite("tgradient"), "unrecognised magma_tcond_mode");
}

TEST_F(MagmaShares, ConductionOfTheWetAdiabat) {
  // A z-face share growing with height.
  for (int iz = -1; iz <= 4; ++iz)
    for (int iy = -1; iy <= 1; ++iy)
      for (int ix = -1; ix <= 4; ++ix) k(ix, iy, iz, 1, 6) = 1 + iz;
  ::testsupport::walls().km_dta_dr_cmb.allocate(layer_layout(grid.gl));
  ::testsupport::walls().km_dta_dr_surf.allocate(layer_layout(grid.gl));
  calc_dtadz_divkdtadz(t, c, f, k, 4, 1, 4, 1, div, ::testsupport::walls());
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  for (int iz = 0; iz < 4; ++iz)
    EXPECT_NEAR(div(2, 0, iz, 1), ((2 + iz) * dtdz(2, 0, iz + 1, 1) - (1 + iz) * dtdz(2, 0, iz, 1)) / 0.25, 1e-12) << iz;
  EXPECT_EQ(div(2, 0, 4, 1), 0.0);
  EXPECT_EQ(div(-1, 0, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(::testsupport::walls().km_dta_dr_cmb(2, 0, 1), dtdz(2, 0, 0, 1));
  EXPECT_DOUBLE_EQ(::testsupport::walls().km_dta_dr_surf(2, 0, 1), 5 * dtdz(2, 0, 4, 1));
  EXPECT_NEAR(::testsupport::walls().km_dta_dr_cmb_mean, dtdz(2, 0, 0, 1), 1e-12);  // the same in every column
  ::testsupport::clear_walls();
}

// The energy step with magma-enhanced conductivity: in a uniform temperature
// the only change is the share's conduction of the wet adiabat. Partly
// molten cells follow the melting temperature's slope of -2; a share of
// 1 + iz on the face below level iz takes 2 / 0.25 = 8 per unit time more
// out of each cell than it brings in, a sink of -8 that heats by +8.
TEST_F(MagmaShares, EnergyStepTakesTheAdiabaticSink) {
  writable(refstat).di0 = 0;
  melt_column(-1, 0.2);
  for (int ix = 0; ix <= 4; ++ix) melt_column(ix, 0.2);
  t.fill(1.0);
  for (int iz = -1; iz <= 4; ++iz)
    for (int iy = -1; iy <= 1; ++iy)
      for (int ix = -1; ix <= 4; ++ix)
        for (int d = 1; d <= 3; ++d) {
          k(ix, iy, iz, 1, d) = 1 + iz;
          k(ix, iy, iz, 1, d + 3) = 1 + iz;
        }
  writable(meltstuff).magma_tcond_mode = "constant";
  writable(timestep).diffusion_implicit = false;
  const geominfo& g = grid.gl;
  ::testsupport::walls().km_dta_dr_cmb.allocate(layer_layout(g));
  ::testsupport::walls().km_dta_dr_surf.allocate(layer_layout(g));
  ::testsupport::walls().tsurf.allocate(layer_layout(g));
  ::testsupport::walls().tsurf.fill(0.0);
  writable(bcs).tsurf_eqm = 0;
  writable(bcs).atmosphere_heatloss_factor = 1;
  FArray<double, 5> u(vp_layout(g)), eta(Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1});
  u.fill(0.0);
  FArray<double, 2> enprof(Range{1, 6}, Range{0, grid.nztot});
  double dt = 1e-3, ftop = 0, fbot = 0;
  TracerStore no_tracers;
  LevelHierarchy levels;
  diffusion_rq_vd_ah(t, u, rho, eta, c, f, 1.0, k, cp, expan, true, 4, 1, 4, 1, 0.0, dt, 0.0, 0.0, enprof, ftop, fbot,
                     no_tracers, levels, false, ::testsupport::walls());
  for (int iz = 1; iz <= 2; ++iz)
    for (int ix = 0; ix < 4; ++ix) EXPECT_NEAR(t(ix, 0, iz, 1), 1 + 8e-3, 1e-12) << ix << ' ' << iz;
  EXPECT_NEAR(::testsupport::walls().km_dta_dr_surf(1, 0, 1), -2.0 * 5, 1e-12);
  ::testsupport::clear_walls();
}

}  // namespace
}  // namespace orv
