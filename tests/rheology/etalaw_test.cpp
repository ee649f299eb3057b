// The viscosity law and the rheology set-up: normalisation of the creep laws
// at the reference state in both prefactor branches and unit systems, the
// temperature and pressure dependence, the slot layout and the start-up
// summaries, and the imposed radial profile.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "rheology/etalaw.hpp"
#include "rheology/radial_structure.hpp"
#include "rheology/setup_viscosity.hpp"
#include "rheology_setup.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/phase_change.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using rheotest::start_up;

bool has_line(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Law parameters of one case: energy and volume of both mechanisms.
struct LawCase {
  bool dimensional;
  int law;
  bool chained;  // prefactors chained across the phase changes
  bool pressure;  // laws in pressure rather than depth
};

void set_law(const LawCase& c) {
  viscostuff_t& v = writable(viscostuff);
  v.ietalaw = c.law;
  v.dislocation_creep = false;
  const bool arrh = c.law == 1 || c.law == 4;
  double e = c.dimensional ? (arrh ? 3e5 : (c.law == 2 ? 0.01 : 5.0)) : (arrh ? 12.0 : (c.law == 2 ? 6.0 : 5.0));
  double vv = c.dimensional ? (c.law == 2 || c.law == 4 ? 1e-10 : 4e-6) : 2.0;
  if (c.dimensional && c.pressure) vv = c.law == 1 ? 4e-6 * 1e-4 : vv;
  v.e_eta.fill(e);
  v.v_eta.fill(vv);
  v.t0_eta = c.dimensional ? 1600.0 : 0.5;
  v.d0_eta = c.dimensional ? 150e3 : 0.05;
  v.eta0 = c.dimensional ? 1e21 : 1.0;
  v.eta_max = 1e300;
  v.eta_min = 1e-300;
  if (c.chained) {
    writable(control).phase_changes = true;
    v.phase_dep_eeta = true;
    v.deta_p_correct_jumps = true;
  }
  if (c.pressure) {
    v.pressuredeprheology = true;
    writable(control).total_pressure = true;
  }
}

// The law at the reference temperature, depth and pressure.
double at_reference() {
  const viscostuff_t& v = viscostuff;
  std::vector<double> c(static_cast<std::size_t>(comppars.ncompfields), 0.0), f;
  std::array<double, 3> etac;
  return etalaw(v.t0_eta, v.t0_eta, v.t0_eta, c, f, 0.0, 0.0, v.d0_eta, 1e-3, 1e-3, v.p0_eta, bcs.topt_val, etac);
}

TEST(EtaLaw, ReferenceStateGivesTheReferenceViscosity) {
  std::vector<LawCase> cases;
  for (bool dim : {false, true})
    for (int law : {1, 2, 3, 4})
      for (bool chained : {false, true}) cases.push_back({dim, law, chained, false});
  cases.push_back({true, 1, false, true});
  cases.push_back({true, 4, true, true});
  for (const LawCase& c : cases) {
    start_up(c.dimensional, 16, [&] { set_law(c); });
    const double expect = viscostuff.eta0;
    EXPECT_NEAR(at_reference() / expect, 1.0, 1e-12)
        << "dimensional " << c.dimensional << " law " << c.law << " chained " << c.chained << " pressure "
        << c.pressure;
  }
}

// Without phase changes in a non-dimensional box (R = 1, law pressure =
// depth) law 1 is exp(E (1/T - 1/T0) + V (d/T - d0/T0)); dimensionally
// with R, gravity and density, and law 2 exp(-E (T - T0) + V g rho (d - d0)).
TEST(EtaLaw, TemperatureAndPressureDependence) {
  struct Point {
    double t, d;
  };
  start_up(false, 16, [] { set_law({false, 1, false, false}); });
  std::vector<double> none;
  std::array<double, 3> etac;
  for (const Point& p : {Point{0.3, 0.2}, Point{0.9, 0.7}}) {
    const double expect = std::exp(12.0 * (1 / p.t - 1 / 0.5) + 2.0 * (p.d / p.t - 0.05 / 0.5));
    EXPECT_NEAR(etalaw(p.t, p.t, p.t, none, none, 0, 0, p.d, 1e-3, 1e-3, 0, bcs.topt_val, etac) / expect, 1.0, 1e-12);
    EXPECT_EQ(etac[0], etalaw(p.t, p.t, p.t, none, none, 0, 0, p.d, 1e-3, 1e-3, 0, bcs.topt_val, etac));
  }
  start_up(true, 16, [] { set_law({true, 1, false, false}); });
  const double r = 8.3144598, grho = refstat.grav0 * refstat.density0;
  for (const Point& p : {Point{1400.0, 1e5}, Point{2200.0, 2e6}}) {
    const double expect =
        1e21 * std::exp((3e5 + 4e-6 * grho * p.d) / (r * p.t) - (3e5 + 4e-6 * grho * 150e3) / (r * 1600.0));
    EXPECT_NEAR(etalaw(p.t, p.t, p.t, none, none, 0, 0, p.d, 1, 1, 0, bcs.topt_val, etac) / expect, 1.0, 1e-9) << p.t;
  }
  start_up(true, 16, [] { set_law({true, 2, false, false}); });
  for (const Point& p : {Point{1400.0, 1e5}, Point{2000.0, 1e6}}) {
    const double expect = 1e21 * std::exp(-0.01 * (p.t - 1600.0) + 1e-10 * grho * (p.d - 150e3));
    EXPECT_NEAR(etalaw(p.t, p.t, p.t, none, none, 0, 0, p.d, 1, 1, 0, bcs.topt_val, etac) / expect, 1.0, 1e-9) << p.t;
  }
}

// Each change of a chained system has the prescribed jump at its own
// temperature and pressure.
TEST(EtaLaw, ChainedPrefactorsJumpAtEachChange) {
  for (int law : {1, 2, 4}) {
    start_up(true, 16, [&] {
      set_law({true, law, true, false});
      writable(viscostuff).deta_p.fill(1.0);
      writable(viscostuff).deta_p(1, 1) = 30.0;
      writable(viscostuff).deta_p(2, 1) = 10.0;
      for (int j = 1; j <= 5; ++j) writable(viscostuff).e_eta(1, j, 1) = writable(viscostuff).e_eta(1, j, 1) * (1 + 0.1 * j);
    });
    const viscostuff_t& v = viscostuff;
    for (int j = 1; j < refstat.nlyr(1); ++j) {
      if (phase_change.idph(j, 1) < 0) continue;
      const double t = phase_change.tp0(j, 1) == 0 ? 1.0 : phase_change.tp0(j, 1);
      const double p = phase_change.dp0(j, 1) * refstat.grav0 * refstat.density0;
      auto creep = [&](int layer) {
        std::array<double, 3> ec{0, 0, 0};
        const double e[2] = {v.e_eta(1, layer, 1), v.e_eta(2, layer, 1)};
        const double vv[2] = {v.v_eta(1, layer, 1), v.v_eta(2, layer, 1)};
        const double a[2] = {v.a_eta(1, layer, 1), v.a_eta(2, layer, 1)};
        etalaw_tpsg(t, phase_change.dp0(j, 1), p, 0, 1, e, vv, a, 1, 1, bcs.topt_val, ec);
        return ec[0];
      };
      EXPECT_NEAR(creep(j) / creep(j + 1), v.deta_p(j, 1) / v.deta_p(j + 1, 1), 1e-9) << law << " change " << j;
    }
  }
}

TEST(EtaLaw, EdgeCasesOfTheSteps) {
  start_up(false, 16, [] {
    writable(viscostuff).ietalaw = 7;
    writable(viscostuff).eta_max = 1e3;
  });
  std::vector<double> none;
  std::array<double, 3> etac;
  // law 7: 1 below the reference depth (0.5), eta_max above it
  EXPECT_EQ(etalaw(0.5, 0.5, 0.5, none, none, 0, 0, 0.7, 1, 1, 0, bcs.topt_val, etac), 1.0);
  EXPECT_EQ(etalaw(0.5, 0.5, 0.5, none, none, 0, 0, 0.3, 1, 1, 0, bcs.topt_val, etac), 1e3);
  // visc_jump in a box, layer of half the depth, factor 3
  start_up(false, 16, [] {
    writable(viscostuff).ietalaw = 0;
    writable(viscostuff).visc_jump = true;
    writable(viscostuff).dzeta = 3;
    writable(viscostuff).z_eta_jump(1) = 0.75;
    writable(viscostuff).z_eta_jump(2) = 0.25;
  });
  EXPECT_NEAR(etalaw(0.5, 0.5, 0.5, none, none, 0, 0, 0.1, 1, 1, 0, bcs.topt_val, etac), 1.5, 1e-12);
  EXPECT_NEAR(etalaw(0.5, 0.5, 0.5, none, none, 0, 0, 0.5, 1, 1, 0, bcs.topt_val, etac), 0.5, 1e-12);
  // both mechanisms split the cut-off value by their ratio
  start_up(false, 16, [] {
    writable(viscostuff).ietalaw = 0;
    writable(viscostuff).dislocation_creep = true;
    writable(viscostuff).eta0 = 1;
    writable(viscostuff).eta_min = 0.2;
    writable(viscostuff).eta_max = 0.4;
  });
  EXPECT_DOUBLE_EQ(etalaw(0.5, 0.5, 0.5, none, none, 0, 0, 0.5, 1, 1, 0, bcs.topt_val, etac), 0.4);
  EXPECT_DOUBLE_EQ(etac[0], 0.8);
  EXPECT_DOUBLE_EQ(etac[1], 0.8);
  EXPECT_TRUE(iterpars.outer_eta_iter);
  EXPECT_EQ(viscostuff.eratio, 9);
  // law 1 without activation energy or volume is uniform, also at the top
  // temperature of a non-dimensional run, whose absolute temperature is 0,
  // and below it (an undershoot of the advection)
  start_up(false, 16, [] {
    writable(bcs).topt_val = 0.0;
    writable(viscostuff).ts_eta = -1.0;
    writable(viscostuff).e_eta.fill(0.0);
    writable(viscostuff).v_eta.fill(0.0);
  });
  for (double t : {0.0, -1e-3, 0.5})
    EXPECT_DOUBLE_EQ(etalaw(t, t, t, none, none, 0, 0, 0.5, 1, 1, 0.3, bcs.topt_val, etac), 1.0) << t;
  // NaN temperature
  EXPECT_ENDS_RUN(etalaw(std::nan(""), 0.5, 0.5, none, none, 0, 0, 0.5, 1, 1, 0, bcs.topt_val, etac),
                  "ERROR in etalaw: temperature is NaN");
}

// A non-dimensional run with an Arrhenius law prints the slot count, the
// features, the variation summary and one profile row per layer.
TEST(SetupViscosity, SummaryLines) {
  const std::string out = start_up(false, 8, [] {
    writable(viscostuff).e_eta.fill(10.0);
    writable(viscostuff).eta0 = 3;
  });
  EXPECT_TRUE(has_line(out, "Setting eta0=1 because nondimensional units")) << out;
  EXPECT_TRUE(has_line(out, "  Number of viscosity values per cell =            8")) << out;
  EXPECT_TRUE(has_line(out, "   Diffusion creep included")) << out;
  EXPECT_TRUE(has_line(out, "   Viscosity variation - diffusion creep :")) << out;
  EXPECT_TRUE(has_line(out, " lyr sys  Ediff     Edisl     Vdiff    Vdisl      Adiff    Adisl")) << out;
  const double a = -10.0 / 0.5;
  std::string row = fformat("(2i4,1p,6e10.3)", 1, 1, 10.0, 10.0, 0.0, 0.0, a, a);
  row.pop_back();
  EXPECT_TRUE(has_line(out, row)) << row << "\n" << out;
  // surface at T = 0 is the cut-off eta_max; the bottom at T = 1
  std::string surf = fformat("(a36,1p,3e12.4)", "                 surf, cmb, ratio : ", 1e5, std::exp(10.0 - 20.0),
                             1e5 / std::exp(-10.0));
  surf.pop_back();
  EXPECT_TRUE(has_line(out, surf)) << surf << "\n" << out;
  EXPECT_TRUE(has_line(out, " -----Viscosity profile for reference adiabat & basalt fraction-----")) << out;
  EXPECT_TRUE(has_line(out, "   depth            T           density       depth(km)        T(K)      viscosity"));
  const std::size_t at = out.find("viscosity\n");
  int rows = 0;
  for (std::size_t p = out.find('\n', at) + 1; p < out.size(); p = out.find('\n', p) + 1) ++rows;
  EXPECT_EQ(rows, 8);
  EXPECT_EQ(viscostuff.ts_eta, 0.0);
}

TEST(SetupViscosity, Refusals) {
  start_up(false, 8);
  writable(viscostuff).diffusion_creep = false;
  EXPECT_ENDS_RUN(setup_viscosity(), "ERROR: diffusion creep and/or dislocation creep must be switched on");
  writable(viscostuff).diffusion_creep = true;
  writable(viscostuff).rheological_transition_solid = true;
  EXPECT_ENDS_RUN(setup_viscosity(), "ERROR: need phase_dep_Eeta for rheological_transition_solid to work");
}

// A two-line profile in a non-dimensional run: above the first depth the
// cap, below it the second line's value, and the bottom cell that value.
TEST(RadialStructure, TwoLineProfile) {
  start_up(false, 10, [] {});
  writable(grid).d_dimensional = 3000e3;
  const ::testsupport::ScratchDir dir;
  writable(viscostuff).planet_visc_name = dir.file("visc.txt");
  ::testsupport::write_file(viscostuff.planet_visc_name, "21 100 ignored\n22, 3000\n");
  writable(viscostuff).eta_scale = 1e21;
  writable(viscostuff).eta_scale_max = 1e25;
  init_radial_structure();
  const double dcut = 100.0 / 3000.0;
  for (int k = -1; k <= grid.nztot - 2; ++k) {
    const double z = grid.domain_depth - grid.zg(1, k + 1);
    EXPECT_DOUBLE_EQ(viscostuff.eta_struc(k), k == -1 || z > dcut ? 10.0 : 1e4) << k;
  }
  EXPECT_EQ(viscostuff.eta_struc(grid.nztot), viscostuff.eta_struc(grid.nztot - 2));
  ::testsupport::write_file(viscostuff.planet_visc_name, "21 100\n");
  EXPECT_ENDS_RUN(init_radial_structure(), "holds fewer than two profile lines");
  writable(viscostuff).planet_visc_name = dir.file("missing.txt");
  EXPECT_ENDS_RUN(init_radial_structure(), "cannot open .*missing.txt");
}

}  // namespace
}  // namespace orv
