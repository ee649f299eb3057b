// The magma-conductivity enhancement of a melt fraction, and the gradient of
// the wet adiabat on the horizontal faces: the dry adiabat on solid and
// fully molten faces, the slope of the melting temperature (mixed with the
// dry adiabat by the latent-heat weight) on partly molten ones, at the walls
// as inside.
#include <gtest/gtest.h>

#include <cmath>

#include "energy/energy_fixture.hpp"
#include "material/conductivity.hpp"
#include "material/effective_properties.hpp"
#include "melting/wet_adiabat.hpp"
#include "params/param_table.hpp"
#include "state/phase_change.hpp"

namespace orv {
namespace {

TEST(MagmaServices, ConductivityEnhancement) {
  meltstuff = meltstuff_t();
  meltstuff.magma_tcond_max = 1e10;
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
    refstat.di0 = 0.5;
    comppars.ncompfields = comppars.ncompfieldsrock = 2;
    comppars.c_basalt = 1;
    comppars.c_harz = 2;
    meltstuff.m_basalt = 1;
    meltstuff.nmeltfields = meltstuff.nmeltfieldsrock = 1;
    meltstuff.solidus_function = "linear";
    meltstuff.tsol0 = 1.0;
    meltstuff.dtsol_dz = 2.0;
    meltstuff.latent_dtmelt = 1.0;
    // One material layer: expansivity 1 + half-level / 10, heat capacity 2.
    phase_change.nphase_systems = 1;
    phase_change.effective_cp_alpha = false;
    refstat.perplex_properties = false;
    refstat.nlyr(1) = 1;
    refstat.expanref.allocate(Range{0, 8}, Range{1, 1}, Range{1, 1});
    refstat.cpref.allocate(Range{0, 8}, Range{1, 1}, Range{1, 1});
    for (int k = 0; k <= 8; ++k) {
      refstat.expanref(k, 1, 1) = 1 + 0.1 * k;
      refstat.cpref(k, 1, 1) = 2;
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
    refstat.expanref.deallocate();
    refstat.cpref.deallocate();
    phase_change = phase_change_t();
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
  meltstuff.c_dependent_solidus = true;
  meltstuff.deltatsol_depletion_dimensional = 1.0;
  refstat.deltat_dimensional = 1.0;
  phase_change.basalt_frac_ref = 1.0;
  dt_dz_wet_adiabat(t, c, f, dtdz, 4, 1, 4, 1);
  for (int iz = 0; iz <= 4; ++iz) EXPECT_NEAR(dtdz(3, 0, iz, 1), 0.5 * -2.0 + 0.5 * dry(3, iz), 1e-12) << iz;
}

}  // namespace
}  // namespace orv
