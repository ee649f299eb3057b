/*
 * Derives bulk numbers and fields for the run from the reference state and the grid. calc_ra
 * samples the reference lookups at each half-level, passes them through the caller's viscosity law
 * and averages the local Rayleigh numbers, so the reference profiles must exist first. The other
 * two functions are independent of it: one fills a gravity array from grid positions, the other
 * sums a field over cells and processes.
 */
#include "material/rayleigh_gravity.hpp"

#include <cmath>
#include <vector>

#include "material/material_messages.hpp"
#include "material/property_lookups.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Reference properties at global cell iz, position ipos.
struct RefPoint {
  double t, rho, alpha, kappa;
};

RefPoint ref_point(int iz, int ipos) {
  RefPoint p;
  p.t = ftref_ref(iz, ipos);
  p.rho = frho_ref(iz, ipos);
  p.alpha = fexpan_ref(iz, ipos);
  // Diffusivity is conductivity over heat capacity times density, so p.rho must be set before this
  // line.
  p.kappa = ftcond_ref(iz, ipos) / (fcp_ref(iz, ipos) * p.rho);
  return p;
}

// Relative area of a shell at radius r. Constant factors such as 4 pi are left out because they
// cancel when rasum is divided by wtsum.
double geometry_factor(double r) {
  if (control.spherical) return r * r;
  if (control.cylindrical) return r;
  return 1;
}

}  // namespace

void calc_ra(const ViscosityLaw& eta, std::span<const double> c0) {
  const refstat_t& r = refstat;
  const int nztot = grid.nztot, ids = r.idsurf;
  const double dzt = 2 * grid.dzg(1, nztot), dzb = 2 * grid.dzg(0, 0);
  // This one value is passed as both strain rate and stress.
  const double s = viscostuff.diffusion_creep ? 1e-20 : viscostuff.stress0_eta(1, 1);
  const std::vector<double> f0(25, 0.0);
  auto visc = [&](const RefPoint& p, double d, double dz, double pres) {
    return eta(p.t, p.t, p.t, c0, f0, s, s, d, dz, dz, pres);
  };
  const RefPoint top = ref_point(nztot, 0), bot = ref_point(0, 0);
  const double eta_t = visc(top, 0, dzt, r.pref_adiabat(ids));
  const double eta_b = visc(bot, grid.domain_depth, dzb, r.pref_adiabat(0));
  double rasum = 0, wtsum = 0;
  auto add = [&](double w, const RefPoint& p, double e) {
    // The Rayleigh number itself is averaged, not its inputs, so weak levels dominate: two equal
    // levels with viscosities 1 and 100 contribute a mean of 0.505, whereas their mean viscosity
    // would give about 0.02.
    rasum += w * p.rho * p.alpha / (p.kappa * e);
    wtsum += w;
  };
  add(0.5 * grid.dzg2(0) * geometry_factor(grid.r_cmb), bot, eta_b);
  for (int k = 1; k <= ids - 1; ++k) {
    const double dzhalf = 0.5 * (grid.dzg2(k - 1) + grid.dzg2(k));
    const RefPoint p = ref_point(k / 2, k % 2);
    add(dzhalf * geometry_factor(grid.zg2(k) + grid.r_cmb), p,
        visc(p, grid.domain_depth - grid.zg2(k), 2 * dzhalf, r.pref_adiabat(k)));
  }
  add(0.5 * grid.dzg2(ids - 1) * geometry_factor(grid.r_surf), top, eta_t);
  const double d3 = grid.domain_depth * grid.domain_depth * grid.domain_depth;
  const double factor = r.ra0 * r.grav0 * r.deltat_super * d3;
  const double ra_top = factor * top.rho * top.alpha / (top.kappa * eta_t);
  const double ra_bot = factor * bot.rho * bot.alpha / (bot.kappa * eta_b);
  const double ra_vol = factor * rasum / wtsum;
  say0_fmt("(/,a,3(1pe12.3))", "Top, bot, volume Rayleigh #s :", ra_top, ra_bot, ra_vol);
}

void setup_3dgravity(const FView<double, 5>& grav, int nx, int ny, int nz, int nb) {
  if (control.spherical || control.cylindrical) ORV_FAIL(collective, free_text("ERROR: 3D gravity only works in cartesian geometry"));
  const geominfo& g = grid.gl;
  const double xc = control.twod_yz ? 0.0 : grid.domain_width(1) / 2;
  const double yc = control.twod_xz ? 0.0 : grid.domain_width(2) / 2;
  const double zc = grid.domain_depth / 2;
  // In a box 2 by 2 by 1 the centre is (1, 1, 0.5) and rmax is 1.5, so the far upper corner gets
  // (0.667, 0.667, 0.333), a vector of length 1. The vector points away from the centre, where it
  // is zero.
  const double rmax = std::sqrt(xc * xc + yc * yc + zc * zc);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny + 1; ++iy)
        for (int ix = -1; ix <= nx + 1; ++ix) {
          grav(ix, iy, iz, ib, 1) = (g.x0 + ix * g.dx - xc) / rmax;
          grav(ix, iy, iz, ib, 2) = (g.y0 + iy * g.dy - yc) / rmax;
          grav(ix, iy, iz, ib, 3) = (g.z(0, iz) - zc) / rmax;
        }
}

double total_enthalpy(const FView<const double, 4>& t, const FView<const double, 4>& dens, const FView<const double, 4>& cp, int nx,
                      int ny, int nz, int nb, const geominfo& g) {
  (void)cp;
  (void)nx;
  double hsum = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix)
          hsum += g.dvol(ix, iy, iz) * dens(ix, iy, iz, ib) * 1200.0 * t(ix, iy, iz, ib);
  grsum(&hsum, 1, g);
  return hsum;
}

}  // namespace orv
