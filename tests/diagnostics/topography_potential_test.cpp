// Dynamic topography from the normal stress of the boundary cells, and the
// gravitational potential of boundary sheets and internal anomalies with
// the body force it exerts.
#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/gravity_potential.hpp"
#include "diagnostics/topography.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

void build(bool yinyang) {
  testgrid::Shape s;
  s.yinyang = yinyang;
  s.minoverlap = yinyang;
  s.nxtot = yinyang ? 16 : 8;
  s.nytot = yinyang ? 48 : 8;
  s.nztot = 4;
  testgrid::build(s);
  writable(control).quiet = true;
  writable(viscostuff).ezz = 1;
  writable(refstat).ra0 = 100;
  writable(refstat).drho_thermal = 1;
  writable(refstat).grav0 = 1;
}

// Topography of a flow whose boundary cells hold the pressure p(theta, phi)
// plus a constant, the top cell a vertical velocity w on its lower face, a
// uniform density and viscosity 2; compared with the stress balance
// (p - 2 eta (1 - 1/3) e) scaled and with its area mean removed.
TEST(Topography, StressBalanceOfTheBoundaryCells) {
  struct Case {
    bool yinyang;
    double drho_surf, drho_cmb;
  };
  for (const Case k : {Case{true, 2.0, 3.0}, Case{false, 2.0, 3.0}, Case{true, 0.0, 3.0}}) {
    SCOPED_TRACE(std::string(k.yinyang ? "yin-yang" : "box") + " drho_surf " + std::to_string(k.drho_surf));
    build(k.yinyang);
    writable(refstat).drho_surf = k.drho_surf;
    writable(refstat).drho_cmb = k.drho_cmb;
    const geominfo& g = grid.gl;
    const int nz = g.nzpn;
    FArray<double, 5> u(vp_layout(g)), eta(multi_layout(g, 1)), c(multi_layout(g, 1));
    FArray<double, 4> rho(scalar_layout(g)), topo(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
    eta.fill(2.0);
    rho.fill(1.3);
    auto pattern = [&](int ix, int iy, int ib) {
      return std::sin(0.7 * (ix + g.ix0)) * std::cos(0.4 * (iy + g.iy0)) + ib;
    };
    auto w = [&](int ix, int iy) { return 0.01 * (ix + iy); };
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = -1; iy <= g.nypn; ++iy)
          for (int ix = -1; ix <= g.nxpn; ++ix) u(ix, iy, iz, ib, 4) = 5.0 + pattern(ix, iy, ib);
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix)
        for (int ib = 1; ib <= g.nbpn; ++ib) u(ix, iy, nz - 1, ib, 3) = w(ix, iy);
    topography(u, eta, rho, c, g, topo);

    // Expected values before the mean removal, and their owned-area means.
    const double d1z = 1 / (g.dz(0, nz - 1) + g.dz(1, nz - 1));
    const double rr = g.rad(0, nz - 1) / g.rad(1, nz - 1);
    auto top_raw = [&](int ix, int iy, int ib) {
      const double e = -w(ix, iy) * d1z;
      const double divv = k.yinyang ? -rr * rr * w(ix, iy) * d1z : e;
      const double sigma = 5.0 + pattern(ix, iy, ib) - 4.0 * (e - divv / 3);
      return k.drho_surf == 0 ? 0.0 : sigma / (refstat.ra0 * k.drho_surf);
    };
    auto bot_raw = [&](int ix, int iy, int ib) { return -(5.0 + pattern(ix, iy, ib)) / (refstat.ra0 * k.drho_cmb); };
    double mean[2] = {0, 0};
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          mean[0] += g.darea(ix, iy) * bot_raw(ix, iy, ib) / g.garea;
          mean[1] += g.darea(ix, iy) * top_raw(ix, iy, ib) / g.garea;
        }
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          const bool owned = iy >= 0 && iy < g.nypn && ix >= g.yy_ixmin(iy) && ix <= g.yy_ixmax(iy);
          if (!owned) {
            if (k.yinyang) {
              EXPECT_EQ(topo(1, ix, iy, ib), 0.0);
              EXPECT_EQ(topo(2, ix, iy, ib), 0.0);
            }
            continue;
          }
          EXPECT_NEAR(topo(1, ix, iy, ib), bot_raw(ix, iy, ib) - mean[0], 1e-12);
          EXPECT_NEAR(topo(2, ix, iy, ib), top_raw(ix, iy, ib) - mean[1], 1e-12);
        }
  }
}

// Under a sticky-air layer the surface is the air-rock interface: a third
// layer whose air fraction V varies by column puts it (1 - V) of that
// layer's height above its bottom wall; mean removed as for the stress.
TEST(Topography, SurfaceUnderAirIsTheInterfaceHeight) {
  build(false);
  writable(bcs).air_layer = true;
  writable(refstat).drho_surf = 2.0;
  writable(refstat).drho_cmb = 3.0;
  writable(comppars).ncompfields = 1;
  writable(comppars).c_air = 1;
  writable(tracerstuff).ctr_lininterp = false;  // the rock fills the lower part of the interface cell
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g)), eta(multi_layout(g, 1)), c(multi_layout(g, 1));
  FArray<double, 4> rho(scalar_layout(g)), topo(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  u.fill(0.0);
  eta.fill(2.0);
  rho.fill(1.3);
  auto air = [](int ix, int iy) { return 0.6 + 0.05 * ((ix + 2 * iy + 4) % 5); };
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) c(ix, iy, iz, 1, 1) = iz < 2 ? 0.0 : iz == 2 ? air(ix, iy) : 1.0;
  topography(u, eta, rho, c, g, topo);
  auto raw = [&](int ix, int iy) { return g.z(0, 2) + (g.dz(0, 2) + g.dz(1, 2)) * (1 - air(ix, iy)); };
  double mean = 0;
  for (int iy = 0; iy < g.nypn; ++iy)
    for (int ix = 0; ix < g.nxpn; ++ix) mean += g.darea(ix, iy) * raw(ix, iy) / g.garea;
  for (int iy = 0; iy < g.nypn; ++iy)
    for (int ix = 0; ix < g.nxpn; ++ix) {
      EXPECT_NEAR(topo(2, ix, iy, 1), raw(ix, iy) - mean, 1e-13);
      EXPECT_NEAR(topo(1, ix, iy, 1), 0.0, 1e-13);  // a uniform boundary cell
    }
  writable(bcs).air_layer = false;
}

TEST(Topography, RefusesCylindricalDomain) {
  build(false);
  writable(control).cylindrical = true;
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g)), eta(multi_layout(g, 1));
  FArray<double, 4> rho(scalar_layout(g)), topo(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  EXPECT_ENDS_RUN(topography(u, eta, rho, eta, g, topo), "topography: cylindrical not implemented");
  writable(control).cylindrical = false;
}

// Potential of a surface mass sheet sigma Re(Y_lm) (no anomaly) and of one
// anomalous layer (no topography): boundary coefficients from the shell
// laws, and in every layer r^l below the source and r^-(l+1) above it.
TEST(GravityPotential, SheetAndShellLaws) {
  build(true);
  const geominfo& g = grid.gl;
  constexpr int lmax = 3, l = 2, m = 1, src = 1;
  const double rc = grid.r_cmb, rs = grid.r_surf, rp = layer_radius(src), drp = layer_thickness(src);
  struct Case {
    bool sheet;
  };
  for (const Case k : {Case{true}, Case{false}}) {
    SCOPED_TRACE(k.sheet ? "surface sheet" : "anomalous layer");
    writable(refstat).drho_surf = 2.0;
    writable(refstat).drho_cmb = 0.0;
    FArray<double, 4> rho(scalar_layout(g)), cs(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
    FArray<double, 4> geoidr(cs.bounds()), gphi(scalar_layout(g));
    FArray<cplx, 3> geoid_lm(Range{1, 2}, Range{0, lmax}, Range{0, lmax}), cs_lm(geoid_lm.bounds());
    rho.fill(1.0);
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          double th, ph;
          cell_centre_angles(ix, iy, ib, th, ph);
          const double y = ylm(th, ph, l, m).real();
          if (k.sheet)
            cs(2, ix, iy, ib) = y;
          else
            rho(ix, iy, src, ib) += y;
        }
    calc_gravpotl3d(rho, cs, lmax, geoid_lm, geoidr, cs_lm, gphi);
    // Coefficient 1/2 of the source; the sheet carries drho_surf.
    const double s = k.sheet ? 2.0 * 0.5 : 0.5 * drp;
    const double f = 1.0 / (2 * l + 1);
    const double at_cmb =
        k.sheet ? s * std::pow(rc, l) / std::pow(rs, l - 1) * f : s * std::pow(rc, l) / std::pow(rp, l - 1) * f;
    const double at_surf = k.sheet ? s * rs * f : s * std::pow(rp, l + 2) / std::pow(rs, l + 1) * f;
    EXPECT_NEAR(geoid_lm(1, l, m).real(), at_cmb, 2e-3 * at_cmb);
    EXPECT_NEAR(geoid_lm(2, l, m).real(), at_surf, 2e-3 * at_surf);
    EXPECT_EQ(geoid_lm(2, 0, 0), cplx(0, 0));
    // Radial shape of the potential at a cell where the harmonic is large.
    const int ix = g.nxpn / 2, iy = g.nypn / 3;
    double th, ph;
    cell_centre_angles(ix, iy, 1, th, ph);
    const double y = 2 * ylm(th, ph, l, m).real();
    for (int iz = 0; iz < g.nzpn; ++iz) {
      const double r = layer_radius(iz);
      const double want = k.sheet ? s * std::pow(r, l) / std::pow(rs, l - 1) * f
                                  : s * rp * rp * std::pow(std::min(r, rp), l) / std::pow(std::max(r, rp), l + 1) * f;
      EXPECT_NEAR(gphi(ix, iy, iz, 1), want * y, 3e-3 * std::abs(want)) << "layer " << iz;
    }
    EXPECT_EQ(gphi(ix, iy, -1, 1), 0.0);
    EXPECT_EQ(gphi(ix, iy, g.nzpn, 1), 0.0);
  }
}

TEST(GravityPotential, BodyForceOfThePotential) {
  build(false);
  const geominfo& g = grid.gl;
  FArray<double, 4> rho(scalar_layout(g)), phi(scalar_layout(g));
  FArray<double, 5> f(vp_layout(g));
  rho.fill(2.0);
  f.fill(9.0);
  // A constant potential exerts no force; phi = z gives -rho on every z face.
  phi.fill(4.0);
  dens_grad_phi(rho, phi, f);
  EXPECT_EQ(f(2, 3, 1, 1, 1), 0.0);
  EXPECT_EQ(f(2, 3, 1, 1, 3), 0.0);
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) phi(ix, iy, iz, 1) = grid.zg(1, iz + g.iz0);
  dens_grad_phi(rho, phi, f);
  for (int iz = 0; iz <= g.nzpn; ++iz) {
    EXPECT_NEAR(f(3, 4, iz, 1, 3), -2.0, 1e-12);
    EXPECT_EQ(f(3, 4, iz, 1, 1), 0.0);
  }
  EXPECT_EQ(f(3, 4, 1, 1, 4), 9.0);  // pressure component untouched
}

}  // namespace
}  // namespace orv
