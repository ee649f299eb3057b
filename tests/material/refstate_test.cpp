// Reference state: the builder's summary and derived values in the
// Boussinesq, dimensional, compressible and phase-change cases, the
// temperature-entropy round trip, and the density fields of every mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "conditions/check_bcs.hpp"
#include "material/conductivity.hpp"
#include "material/density.hpp"
#include "material/effective_properties.hpp"
#include "material/layer_profile.hpp"
#include "material/phase_functions.hpp"
#include "material/rayleigh_gravity.hpp"
#include "material/property_lookups.hpp"
#include "material/refstate.hpp"
#include "material/temperature_entropy.hpp"
#include "material/units.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/refstate_setup.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;

using refstatetest::build;
using refstatetest::drop_profiles;

// A newline is put in front of the output and around the wanted line, so only a whole line
// matches, including the first one. A last line without a closing newline is not found.
bool has_line(const std::string& out, const std::string& line) {
  return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// A formatted line without its newline.
template <class... A>
std::string line(std::string_view fmt, const A&... items) {
  // The format must give at least one character, since pop_back on an empty string is undefined.
  // The last character is dropped unchecked, which is right as long as fformat ends its text with
  // a newline.
  std::string text = fformat(fmt, items...);
  text.pop_back();
  return text;
}

// In the calls to build, the first argument chooses dimensional units, the second is the number of
// cells in depth, and the optional function changes settings for that build.
TEST(Refstate, NonDimensionalBoussinesqBox) {
  const std::string out = build(false, 16);
  for (const char* line : {" ---Using (Wendrusk, 1996) reference state", "   Mean Di =  0.000000",
                           "   Adiabatic T rise : 0.000000", "    Top T bc & max possible T :      0.0000     1.0000",
                           " Bottom T bc & min possible T :      1.0000     0.0000",
                           " Conductive heat flux across mid-mantle  :   1.000", "Ref Adiabat: change =  0.000E+00"})
    EXPECT_TRUE(has_line(out, line)) << line << "\n" << out;
  EXPECT_EQ(bcs.bott_val, 1.0);
  EXPECT_DOUBLE_EQ(refstat.fcond, 1.0);
  EXPECT_EQ(refstat.density_mode, 2);
  // The profiles are indexed by half levels from 0 at the bottom to twice the cell count at the
  // surface, so 16 cells give 32.
  EXPECT_EQ(refstat.idsurf, 32);
  EXPECT_FALSE(control.compressible);
}

// The expected flux is conductivity times temperature contrast over depth: 3 * 2500 / 2.89e6 =
// 2.595e-3 W/m^2, printed in mW/m^2.
TEST(Refstate, DimensionalDefaults) {
  const std::string out = build(true, 16);
  EXPECT_TRUE(has_line(out, " Conductive heat flux across mid-mantle  :   2.595 mW/m^2")) << out;
  EXPECT_TRUE(has_line(out, " INFORMATION: SWITCHING OFF BIRCH-MURNAGHAN because no compression")) << out;
  EXPECT_EQ(bcs.bott_val, 2800.0);
  // Without compression the dissipation number is zero, so the reference temperature does not rise
  // with depth.
  EXPECT_EQ(refstat.di0, 0.0);
  EXPECT_EQ(refstat.rho_s(1, 1), 3300.0);
  // The pressure at the bottom is that of a column of constant density: 3300 * 9.81 * 2.89e6 =
  // 9.3558e10 Pa. The format is 11 wide, which accounts for the leading blank.
  EXPECT_EQ(line("(1pe11.4)", refstat.pref_adiabat(0)), " 9.3558E+10");
  EXPECT_DOUBLE_EQ(refstat.global_mass, grid.gvolume * 3300);
}

// The adiabat of the top layer integrated independently from the recurrence
// of the parametrised and the Birch-Murnaghan laws; returns ln(T(0)/T(top)).
double independent_mean_di(bool bm) {
  // Reads the global reference state and grid, so it must run after build. Temperature and density
  // sit on the half levels, and a second pair, th and rh, sits between them. Each pair is advanced
  // with the slope taken from the other, from the surface downwards.
  const refstat_t& r = refstat;
  const double ts = r.tref_surf, rho0 = r.rhoref_surf(1), a0 = r.expan_s(1, 1), cp = r.cp_s(1, 1);
  const double g0 = r.gr_s(1, 1), q = r.q_gamma(1, 1), k0 = r.k0(1, 1), kp = r.kp(1, 1);
  const double delta = r.delt0_expan(1, 1), ak = r.ak_expan(1, 1), di = r.di0;
  auto gamma = [&](double rho) { return g0 * std::pow(rho0 / rho, q); };
  // Both laws return the surface value a0 when rho equals rho0. In the parametrised law the
  // exponent is then zero. In the other, y = 1 and kbm = 1.5 * k0 * (7/3 - 5/3) = k0, so the
  // factor at the end cancels everything but a0.
  auto alpha = [&](double rho) {
    const double x = rho0 / rho;
    if (!bm) return a0 * std::exp(-(delta / ak) * (1 - std::pow(x, ak)));
    const double y = std::pow(x, -2.0 / 3);
    const double kbm = 1.5 * k0 *
                       ((1 + 0.75 * (kp - 4) * (y - 1)) * (7.0 / 3 * std::pow(x, -7.0 / 3) - 5.0 / 3 * std::pow(x, -5.0 / 3)) +
                        0.5 * (kp - 4) * (std::pow(x, -3.0) - std::pow(x, -7.0 / 3)));
    return gamma(rho) * rho * cp / kbm * (a0 / (rho0 * g0 * cp / k0));
  };
  // gfac is the relative change of temperature per unit depth. Dividing it by gamma gives the
  // relative change of density, so the two profiles are coupled through rho.
  auto gfac = [&](double rho) { return di * alpha(rho) / cp; };
  auto cfac = [&](double rho) { return gfac(rho) / gamma(rho); };
  // The arrays need one more entry than the number of half steps, because both the bottom (0) and
  // the surface (a) are stored.
  const int a = 2 * grid.nztot;
  std::vector<double> t(a + 1), rho(a + 1);
  t[a] = ts;
  rho[a] = rho0;
  double th = 0, rh = 0;
  for (int k = a; k > 0; --k) {
    const double dzk = grid.zg2(k + 1) - grid.zg2(k);
    // The staggered pair starts from the surface values, so its first step covers only half an
    // interval. Later steps start from the previous midpoint and cover a whole one. A full first
    // step would shift the pair against the main levels.
    if (k == a) {
      th = ts + gfac(rho[k]) * t[k] * dzk / 2;
      rh = rho0 + cfac(rho[k]) * rho[k] * dzk / 2;
    } else {
      th += gfac(rho[k]) * t[k] * dzk;
      rh += cfac(rho[k]) * rho[k] * dzk;
    }
    // The main levels advance with slopes evaluated at the midpoint values th and rh, which must
    // therefore be updated first in each pass.
    const double dz = grid.zg2(k) - grid.zg2(k - 1);
    t[k - 1] = t[k] + gfac(rh) * th * dz;
    rho[k - 1] = rho[k] + cfac(rh) * rh * dz;
  }
  return std::log(t[0] / t[a]);
}

TEST(Refstate, CompressibleAdiabatMatchesItsRecurrenceAndConverges) {
  for (bool bm : {false, true}) {
    std::vector<double> mean_di;
    // The three resolutions are kept in order in mean_di, because the convergence check after the
    // loop compares neighbouring entries. Halving the spacing should scale the difference by about
    // 0.5 for a first-order error and 0.25 for a second-order one, so the limit of 0.6 admits
    // both.
    for (int nz : {16, 32, 64}) {
      const std::string out = build(false, nz, [bm] {
        writable(control).compressible = true;
        writable(refstat).birch_murnaghan = bm;
      });
      const double expect = independent_mean_di(bm);
      const refstat_t& r = refstat;
      const double got = std::log(r.tref(0, 1, 1) / r.tref(2 * nz, 1, 1));
      // The tolerance is relative, so the builder has to follow the same recurrence almost to
      // rounding. Agreement with the exact adiabat alone would not be enough.
      EXPECT_NEAR(got, expect, 1e-12 * expect) << nz;
      EXPECT_TRUE(has_line(out, line("(a,f9.6)", "   Mean Di = ", expect))) << out;
      EXPECT_TRUE(has_line(out, line("(a,f9.6)", "   Adiabatic T rise :", r.tref(0, 1, 1) - r.tref_surf))) << out;
      // Guards against a trivial pass in which both results are zero because compression was not
      // taken into account.
      EXPECT_GT(got, 0.1);
      mean_di.push_back(got);
    }
    // The differences shrink as the spacing halves.
    EXPECT_LT(std::fabs(mean_di[2] - mean_di[1]), 0.6 * std::fabs(mean_di[1] - mean_di[0])) << bm;
  }
}

// One smooth phase change at mid-depth makes entropy depend on temperature through the phase
// function as well, so the inversion has to iterate.
TEST(Refstate, EntropyRoundTrip) {
  build(false, 16, [] {
    writable(control).compressible = true;
    writable(control).phase_changes = true;
    writable(phase_change).nphase(1) = 1;
    writable(phase_change).dp0(1, 1) = 0.5;
    writable(phase_change).tp0(1, 1) = 0.7;
    writable(phase_change).clap(1, 1) = 0.05;
    writable(phase_change).drho_p(1, 1) = 0.05;
    writable(phase_change).w_p(1, 1) = 0.05;
    writable(phase_change).phase_mode(1, 1) = "function";
  });
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const std::array<Range, 4> sb{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
  FArray<double, 4> t(sb), s(sb), back(sb);
  // The last range, 1 to 0, is empty: the run carries no composition fields, but the routines
  // still expect the arrays.
  FArray<double, 5> c(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 0});
  FArray<double, 5> f = c;
  // Ghost cells are filled too. Temperature falls from 0.9 at iz = 0 to 0.4 at iz = nz for ix = 0,
  // and the small term in ix makes neighbouring columns differ.
  for (int iz = -1; iz <= nz; ++iz)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) t(ix, iy, iz, 1) = 0.4 + 0.5 * (nz - iz) / nz + 0.01 * ix;
  const WallValues& walls = ::testsupport::walls();
  t_to_s(t, c, f, s, walls, nx, ny, nz, nb);
  // s_to_t takes its starting guess from the array it fills, so back must hold temperatures
  // beforehand. Here the guess is already the answer, which is why the iteration count is fixed at
  // 2.
  back = t;
  testing::internal::CaptureStdout();
  s_to_t(s, back, c, f, walls, nx, ny, nz, nb);
  const std::string out = testing::internal::GetCapturedStdout();
  // Only the first 33 characters are compared, up to the count and its blank. The size of the last
  // change follows and is left open.
  EXPECT_EQ(out.substr(0, 33), "   S_to_T:final #its & change: 2 ");
  double worst = 0;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) worst = std::max(worst, std::fabs(back(ix, 0, iz, 1) - t(ix, 0, iz, 1)));
  EXPECT_LT(worst, 1e-10);
  // From a start 2% off the inversion comes back within its tolerance.
  for (std::size_t k = 0; k < back.size(); ++k) back.flat(k) = 1.02 * t.flat(k);
  testing::internal::CaptureStdout();
  s_to_t(s, back, c, f, walls, nx, ny, nz, nb);
  testing::internal::GetCapturedStdout();
  // The maximum must be reset, or the first inversion would still count. This time the error is
  // relative and the limit looser, since the iteration stops at its own tolerance instead of
  // starting from the solution.
  worst = 0;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix)
      worst = std::max(worst, std::fabs(back(ix, 0, iz, 1) - t(ix, 0, iz, 1)) / t(ix, 0, iz, 1));
  EXPECT_LT(worst, 1e-4);
}

TEST(Refstate, PhaseChangeTableAndLayerDensities) {
  const std::string out = build(true, 16, [] { writable(control).phase_changes = true; });
  const phase_change_t& p = phase_change;
  const refstat_t& r = refstat;
  // The transition rows by hand: the centre of global cell i lies at
  // (i + 1/2) D/16; the candidates are the cells -1 .. 14.
  const double depth = 2.89e6, dz = depth / 16;
  EXPECT_TRUE(has_line(out, " Setting up phase changes, system 1 olivine, #changes: 3")) << out;
  EXPECT_TRUE(has_line(out, " " " #     Clap      drho   iz")) << out;
  for (int j = 1; j <= 3; ++j) {
    // Transition depths are measured from the surface and cell centres from the bottom, hence the
    // subtraction. With a strict comparison in the search, a tie keeps the lower cell.
    const double h = depth - p.dp0(j, 1);
    int best = -1;
    for (int i = -1; i <= 14; ++i)
      if (std::fabs((i + 0.5) * dz - h) < std::fabs((best + 0.5) * dz - h)) best = i;
    EXPECT_EQ(p.izph(j, 1), best);
    EXPECT_DOUBLE_EQ(p.pbuoy(j, 1), p.clap(j, 1) * p.drho_p(j, 1));
    const std::string row = line("(i3,2(1pe10.2),i4)", j, p.clap(j, 1), p.drho_p(j, 1), best);
    EXPECT_TRUE(has_line(out, row)) << row << "\n" << out;
  }
  // Without compression every layer starts at 3300 and takes the jumps of
  // the changes above it; the temperature does not jump (Di = 0).
  struct Layer {
    int l;
    double rho;
  };
  // Layers are numbered from the bottom, so layer 4 is the uppermost. Going down, the densities
  // rise by 180, 400 and 61.6: 3300, 3480, 3880, 3941.6.
  for (const Layer& c : {Layer{4, 3300.0}, Layer{3, 3480.0}, Layer{2, 3880.0}, Layer{1, 3941.6}}) {
    EXPECT_NEAR(r.rho_s(c.l, 1), c.rho, 1e-9) << c.l;
    EXPECT_NEAR(r.rhoref(0, c.l, 1), c.rho, 1e-9) << c.l;
    EXPECT_NEAR(r.tref_s(c.l, 1), r.tref_surf, 1e-12) << c.l;
  }
  // The density at a change is the mean of the layers on either side. Change 1 is the deepest,
  // between layers 2 and 1, which gives 3910.8.
  EXPECT_NEAR(p.rho_p(1, 1), (3880.0 + 3941.6) / 2, 1e-9);
  EXPECT_EQ(r.nlyr(1), 4);
  EXPECT_EQ(r.density_mode, 2);

  // Mode 3 adds the buoyancy of the step-shaped change 2 in the cell that holds it:
  // rho (1 - (T - Tref)(a/dz + alpha)), a = drho_p clap/(rho_p^2 g).
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const std::array<Range, 4> sb{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
  FArray<double, 4> t(sb), rho2(sb), rho3(sb);
  FArray<double, 5> c(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 0});
  // The temperature must differ from the reference value, otherwise the thermal and the phase
  // terms both vanish and modes 2 and 3 could not be told apart.
  t.fill(1600.0);
  calc_dens(rho2, t, c, c, nx, ny, nz, nb, 2);
  calc_dens(rho3, t, c, c, nx, ny, nz, nb, 3);
  const int iz = p.izph(2, 1);
  const double a = p.drho_p(2, 1) * p.clap(2, 1) / (p.rho_p(2, 1) * p.rho_p(2, 1) * 9.81);
  // Dividing the mode 2 density by its thermal factor recovers the reference density of the cell.
  // The mode 3 value can then be built from it with the extra term a/dz.
  const double rho = rho2(1, 0, iz, 1) / (1 - (1600 - r.tref_surf) * 3e-5);
  EXPECT_NEAR(rho3(1, 0, iz, 1), rho * (1 - (1600 - r.tref_surf) * (a / dz + 3e-5)), 1e-9);
  // Two cells above the change the extra term is absent, so the two modes must agree exactly.
  EXPECT_EQ(rho3(1, 0, iz + 2, 1), rho2(1, 0, iz + 2, 1));
}

TEST(Refstate, DensityOfAConstantTemperatureInEveryMode) {
  build(false, 8);
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const std::array<Range, 4> sb{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
  FArray<double, 4> t(sb), rho(sb);
  FArray<double, 5> c(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 0});
  t.fill(1.0);
  struct Case {
    int mode;
    double expect;
  };
  // For modes 2 and 3 the value is 1 - (1 - 0.64) * 0.125 = 0.955, with surface reference
  // temperature 0.64 and thermal density contrast 0.125. No phase change is set up, so mode 3 adds
  // nothing to mode 2.
  for (const Case& k : {Case{0, 1.0}, Case{1, 1.0}, Case{2, 0.955}, Case{3, 0.955}}) {
    // The impossible density -5 exposes levels that calc_dens leaves unwritten. The loop below
    // also covers the ghost levels -1 and nz.
    rho.fill(-5);
    calc_dens(rho, t, c, c, nx, ny, nz, nb, k.mode);
    for (int iz = -1; iz <= nz; ++iz) EXPECT_NEAR(rho(1, 0, iz, 1), k.expect, 1e-15) << k.mode << " " << iz;
  }
  // Dimensional: 3300 (1 - (1600 - 0.64) 3e-5).
  build(true, 8);
  t.fill(1600.0);
  calc_dens(rho, t, c, c, nx, ny, nz, nb, 2);
  // With numbers: 1599.36 * 3e-5 = 0.0479808, and 3300 * 0.9520192 is about 3141.66.
  EXPECT_NEAR(rho(2, 0, 3, 1), 3300 * (1 - (1600 - 0.64) * 3e-5), 1e-9);
  calc_dens(rho, t, c, c, nx, ny, nz, nb, 0);
  EXPECT_EQ(rho(-1, -1, -1, 1), 3300.0);
}

TEST(Refstate, EffectiveHeatCapacityIncludesTheLatentHeat) {
  build(false, 16, [] {
    writable(control).phase_changes = true;
    writable(phase_change).nphase(1) = 1;
    writable(phase_change).dp0(1, 1) = 0.5;
    writable(phase_change).clap(1, 1) = 0.05;
    writable(phase_change).drho_p(1, 1) = 0.05;
    writable(phase_change).w_p(1, 1) = 0.05;
    writable(phase_change).phase_mode(1, 1) = "eff_alpha";
  });
  const std::vector<double> none;
  // Far from the change only the ordinary heat capacity remains; at it the
  // latent heat adds pbuoy*T/rho_p^2*dfph (times Di, 0 here without compression).
  EXPECT_DOUBLE_EQ(eff_cp_energy(1, 1, 0.8, 0.8, 0.8, none, none), 1.0);
  // Level 7 of 16 lies beside the change at mid-depth, while level 1 is near the bottom and many
  // widths away from it, so only the first sees an increased expansivity.
  EXPECT_GT(eff_expan_energy(7, 0, 0.8, 0.8, 0.8, none, none), 1.0);
  EXPECT_NEAR(eff_expan_energy(1, 1, 0.8, 0.8, 0.8, none, none), 1.0, 1e-12);
  // The fields: the wall ghost levels take the values next to them.
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const std::array<Range, 4> sb{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
  FArray<double, 4> t(sb), cp(sb), expan(sb);
  FArray<double, 5> c(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 0});
  t.fill(0.8);
  // Both fields start from -7, so a level that is not written cannot pass for a computed one.
  cp.fill(-7);
  expan.fill(-7);
  calc_cp_expan_eff(t, c, c, nx, ny, nz, nb, cp, expan);
  EXPECT_EQ(cp(1, 0, -1, 1), cp(1, 0, 0, 1));
  EXPECT_EQ(expan(1, 0, nz, 1), expan(1, 0, nz - 1, 1));
  // The temperature is uniform, so the field entry must equal the pointwise function called with
  // 0.8 for all three temperatures.
  EXPECT_DOUBLE_EQ(expan(1, 0, 7, 1), eff_expan_energy(7, 1, 0.8, 0.8, 0.8, none, none));
  // With the switch off, the same call next to the change falls back to the ordinary expansivity.
  writable(phase_change).effective_cp_alpha = false;
  EXPECT_DOUBLE_EQ(eff_expan_energy(7, 0, 0.8, 0.8, 0.8, none, none), 1.0);
}

TEST(Refstate, JumpMatchingRefusesValuesThatAreNotFinite) {
  build(true, 8, [] { writable(control).phase_changes = true; });
  double rhop = 0;
  // A NaN compares false with everything, so it could slip through range tests. The routine is
  // expected to end the run and name itself.
  EXPECT_ENDS_RUN(get_correct_jumps(2, 1, 3, std::nan(""), rhop, 0, 1), literal("ERROR in get_correct_jumps"));
}

TEST(Refstate, ConductivityGravityEnthalpyAndRayleighNumbers) {
  build(false, 8);
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const std::array<Range, 4> sb{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}};
  FArray<double, 4> t(sb), rho(sb);
  FArray<double, 5> c(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 0});
  FArray<double, 5> k(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 6});
  t.fill(0.7);
  // One system, uniform material: every face has the reference conductivity cp*rho*kappa = 1.
  calc_tcond(t, c, c, nx, ny, nz, nb, k);
  for (std::size_t i = 0; i < k.size() / 2; ++i) EXPECT_EQ(k.flat(i), 1.0);
  // With the magma term every face gains tcond_magma(0) and the extremes are printed.
  writable(meltstuff).magma_effective_tcond = true;
  writable(meltstuff).magma_tcond_max = 100;
  testing::internal::CaptureStdout();
  calc_tcond(t, c, c, nx, ny, nz, nb, k);
  const std::string out = testing::internal::GetCapturedStdout();
  // At zero melt tanh(-7) + 1 is about 1.66e-6, so m0 is about 3.8e-6: small but not zero. Full
  // saturation of the tanh would give 100 - 1 = 99.
  const double m0 = tcond_magma(0);
  EXPECT_NEAR(m0, std::exp((std::tanh(-7.0) + 1) * std::log(100.0) / 2) - 1, 1e-15);
  EXPECT_DOUBLE_EQ(k(2, 0, 3, 1, 3), 1 + m0);
  // The printed extremes are those of the magma term, not of the total conductivity. The whole
  // output is compared, so any further line would fail the test.
  EXPECT_EQ(out, line("(a,es10.2,a,es10.2)", "   Eff. thermal cond.: min = ", m0, ", max = ", m0) + "\n");
  writable(meltstuff).magma_effective_tcond = false;

  FArray<double, 5> grav(Range{-1, nx + 1}, Range{-1, ny + 1}, Range{-1, nz}, Range{1, nb}, Range{1, 4});
  setup_3dgravity(grav, nx, ny, nz, nb);
  // 2-D x-z box of width 1: centre (0.5, 0, 0.5); the corner (0, 0, 0) is at unit distance.
  EXPECT_DOUBLE_EQ(grav(2, 0, 4, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(grav(2, 0, 4, 1, 3), 0.0);
  // The corner is hypot(0.5, 0.5) = 0.707 from the centre in box units, yet the vector must have
  // length 1. Its magnitude is therefore scaled, not the plain distance.
  EXPECT_DOUBLE_EQ(std::hypot(grav(0, 0, 0, 1, 1), grav(0, 0, 0, 1, 3)), 1.0);

  rho.fill(2.0);
  t.fill(0.5);
  // Density times temperature is 2.0 * 0.5 = 1, so only the factor 1200 and the volume remain.
  EXPECT_DOUBLE_EQ(total_enthalpy(t, rho, rho, nx, ny, nz, nb, grid.gl), 1200.0 * grid.gl.gvolume);

  // With a viscosity of 1 everywhere the three Rayleigh numbers are ra0.
  testing::internal::CaptureStdout();
  calc_ra([](double, double, double, std::span<const double>, std::span<const double>, double, double, double,
             double, double, double) { return 1.0; },
          std::vector<double>(25, 0.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nTop, bot, volume Rayleigh #s :   1.000E+05   1.000E+05   1.000E+05\n");
}

// Releasing frees every profile, so a second set-up builds the same state;
// releasing twice ends the run.
TEST(Refstate, SetUpClearSetUpAgain) {
  build(true, 8);
  // The pressures are copied into a vector of their own, because clear_refstate releases the
  // profile they come from.
  const std::vector<double> pref(refstat.pref_adiabat.begin(), refstat.pref_adiabat.end());
  clear_refstate();
  refstat_t& r = writable(refstat);
  for (const FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tkapparef, &r.tcondref, &r.cpref})
    EXPECT_FALSE(a->allocated());
  for (const FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) EXPECT_FALSE(a->allocated());
  const ::testsupport::ScratchDir dir;
  testing::internal::CaptureStdout();
  // Set-up is called directly instead of through build, so it works on the settings that the first
  // build left behind.
  setup_refstate(dir.file("again_refstat.dat"));
  testing::internal::GetCapturedStdout();
  // A fatal check, since the next line would read an unallocated array.
  ASSERT_TRUE(r.pref_adiabat.allocated());
  EXPECT_EQ(std::vector<double>(r.pref_adiabat.begin(), r.pref_adiabat.end()), pref);
  // The first release stays outside the macro, so the expected end of the run can only come from
  // the second one.
  clear_refstate();
  EXPECT_ENDS_RUN(clear_refstate(), literal("ERROR in clear_refstate"));
}

}  // namespace
}  // namespace orv
