/*
 * Computes the potential of density anomalies and deflected boundaries in spherical harmonics, and
 * separately the force that a potential exerts on cell faces. The potential routine takes its
 * spectra from the shared transform step, adds two boundary sheets and one thin shell per layer,
 * scales the sums and transforms them back to the grid. The force routine works on grid fields
 * alone and takes the potential as an argument.
 */
#include "diagnostics/gravity_potential.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
// n = 0 skips the loop and gives 1, which the exponent l - 1 needs at degree 1. For x = 2 and n =
// -3 the product is 8 and the result 1/8.
double ipow(double x, int n) {
  double p = 1.0;
  for (int k = 0; k < std::abs(n); ++k) p *= x;
  return n < 0 ? 1.0 / p : p;
}

std::string degree_table_line(int l, int m, cplx cmb, cplx surface, cplx geoid) {
  return fformat("(2i4,6(1pe12.3))", l, m, cmb.real(), cmb.imag(), surface.real(), surface.imag(), geoid.real(),
                 geoid.imag());
}

double gcoeff() {
  return 8.386896278988227e-10 * grid.d_dimensional * refstat.dens_dimensional / refstat.g_dimensional;
}

double layer_radius(int ir) { return grid.r_cmb + grid.zg(1, ir); }
double layer_thickness(int ir) { return grid.dzg(0, ir) + grid.dzg(1, ir); }

void boundary_and_anomaly_spectra(FView<const double, 4> rho, FView<const double, 4> cs, int lmax,
                                  FArray<cplx, 3>& cs_lm, FArray<cplx, 3>& drho_lm) {
  const geominfo& g = grid.gl;
  const int nztot = grid.nztot;
  // The layer means are removed in place, so a copy protects the caller's rho. It is filled
  // element by element, which needs rho in the scalar layout.
  FArray<double, 4> rho_sa(scalar_layout(g));
  std::copy(rho.begin(), rho.end(), rho_sa.begin());
  global_rm_hmean(rho_sa);

  FArray<cplx, 4> c2 = spec_array(2, lmax, 1);
  calc_shm_spec(as_single_layer(cs), lmax, c2, SpecLayers::single_layer);
  cs_lm.allocate(Range{1, 2}, Range{0, lmax}, Range{0, lmax});
  for (int m = 0; m <= lmax; ++m)
    for (int l = 0; l <= lmax; ++l)
      for (int v = 1; v <= 2; ++v) cs_lm(v, l, m) = c2(v, l, m, 0);

  FArray<cplx, 4> c1 = spec_array(1, lmax, nztot);
  calc_shm_spec(interior_layers(rho_sa), lmax, c1, SpecLayers::all_layers);
  drho_lm.allocate(Range{0, lmax}, Range{0, lmax}, Range{0, nztot - 1});
  for (int ir = 0; ir < nztot; ++ir)
    for (int m = 0; m <= lmax; ++m)
      for (int l = 0; l <= lmax; ++l) drho_lm(l, m, ir) = c1(1, l, m, ir);
}

void calc_gravpotl3d(FView<const double, 4> rho, FView<const double, 4> cs, int lmax, FView<cplx, 3> geoid_lm,
                     FView<double, 4> geoidr, FView<cplx, 3> cs_lm, FView<double, 4> gphi) {
  if (!control.spherical) return;
  const geominfo& g = grid.gl;
  const int nztot = grid.nztot;
  check_layout(rho, scalar_layout(g), "calc_gravpotl3d");
  check_layout(gphi, scalar_layout(g), "calc_gravpotl3d");
  check_layout(geoid_lm, {Range{1, 2}, Range{0, lmax}, Range{0, lmax}}, "calc_gravpotl3d");
  check_layout(cs_lm, {Range{1, 2}, Range{0, lmax}, Range{0, lmax}}, "calc_gravpotl3d");
  if (bcs.air_layer) console::line(console::always, "WARNING: GRAV POTENTIAL NOT CORRECT WHEN AIR LAYER");

  FArray<cplx, 3> cs_coef, drho_lm;
  boundary_and_anomaly_spectra(rho, cs, lmax, cs_coef, drho_lm);
  std::copy(cs_coef.begin(), cs_coef.end(), cs_lm.begin());

  const refstat_t& r = refstat;
  const double rc = grid.r_cmb, rs = grid.r_surf;
  // The loops start at degree 1 and stop at m = l, so without this the other entries would keep
  // the caller's values.
  geoid_lm.fill(cplx(0, 0));
  FArray<cplx, 3> uint(Range{0, lmax}, Range{0, lmax}, Range{0, nztot - 1});
  for (int l = 1; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) {
      const cplx s1 = r.drho_cmb * cs_lm(1, l, m), s2 = r.drho_surf * cs_lm(2, l, m);
      // The two boundary sheets, at the boundaries and inside the shell.
      geoid_lm(1, l, m) = s1 * rc + s2 * ipow(rc, l) / ipow(rs, l - 1);
      geoid_lm(2, l, m) = s1 * ipow(rc, l + 2) / ipow(rs, l + 1) + s2 * rs;
      for (int ir = 0; ir < nztot; ++ir) {
        const double rr = layer_radius(ir);
        // Inside the shell the CMB sheet weakens outward as r^-(l+1) and the surface sheet inward
        // as r^l. At rr = rc and rr = rs this equals the two boundary formulas above.
        uint(l, m, ir) = s1 * ipow(rc, l + 2) / ipow(rr, l + 1) + s2 * ipow(rr, l) / ipow(rs, l - 1);
      }
      // Every layer's anomaly as a thin shell.
      for (int irs = 0; irs < nztot; ++irs) {
        const double rp = layer_radius(irs), drp = layer_thickness(irs);
        const cplx d = drho_lm(l, m, irs);
        geoid_lm(1, l, m) += d * (ipow(rc, l) / ipow(rp, l - 1)) * drp;
        geoid_lm(2, l, m) += d * (ipow(rp, l + 2) / ipow(rs, l + 1)) * drp;
        for (int ir = 0; ir < nztot; ++ir) {
          const double rr = layer_radius(ir);
          // The smaller radius goes on top, so one formula serves points below and above the
          // shell. With l = 2, rp = 2 and rr = 1 the weight is 4 * 1 / 8 = 0.5 times drp, the same
          // as the CMB weight for rc = 1.
          uint(l, m, ir) += d * rp * rp * ipow(std::min(rr, rp), l) / ipow(std::max(rr, rp), l + 1) * drp;
        }
      }
      // Sheets and shells share this factor, so it is applied once, after their sums are complete.
      const double f = 1.0 / (2 * l + 1);
      geoid_lm(1, l, m) *= f;
      geoid_lm(2, l, m) *= f;
      for (int ir = 0; ir < nztot; ++ir) uint(l, m, ir) *= f;
      console::text(degree_table_line(l, m, cs_lm(1, l, m), cs_lm(2, l, m), geoid_lm(2, l, m)));
    }

  spec_to_real3d(uint, lmax, gphi);
  spec_to_real2d(geoid_lm, lmax, geoidr);
}

void dens_grad_phi(FView<const double, 4> rho, FView<const double, 4> phi, FView<double, 5> rhogradphi) {
  if (control.cylindrical) ORV_FAIL(collective, "dens_grad_phi: cylindrical not implemented");
  const geominfo& g = grid.gl;
  check_layout(rho, scalar_layout(g), "dens_grad_phi");
  check_layout(phi, scalar_layout(g), "dens_grad_phi");
  check_layout(rhogradphi, vp_layout(g), "dens_grad_phi");
  const bool sph = control.spherical;
  // Running from 0 to n covers both end faces. Index 0 reads ghost cell -1 and index n reads ghost
  // cell n, so rho and phi need their ghost values filled beforehand.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz <= g.nzpn; ++iz) {
      // Inverse distance between the centres of cells iz - 1 and iz, the upper half of one plus
      // the lower half of the other, so uneven layers are handled too.
      const double gz = 1 / (g.dz(1, iz - 1) + g.dz(0, iz));
      const double r = g.rad(1, iz);
      for (int iy = 0; iy <= g.nypn; ++iy)
        for (int ix = 0; ix <= g.nxpn; ++ix) {
          // On the sphere dx and dy are angles; the arc lengths are r dx and r sin(theta) dy.
          const double gx = sph ? 1 / (g.dx * r) : 1 / g.dx;
          const double gy = sph ? 1 / (g.dy * r * g.sinth(1, ix)) : 1 / g.dy;
          rhogradphi(ix, iy, iz, ib, 1) = -0.5 * (rho(ix - 1, iy, iz, ib) + rho(ix, iy, iz, ib)) *
                                          (phi(ix, iy, iz, ib) - phi(ix - 1, iy, iz, ib)) * gx;
          rhogradphi(ix, iy, iz, ib, 2) = -0.5 * (rho(ix, iy - 1, iz, ib) + rho(ix, iy, iz, ib)) *
                                          (phi(ix, iy, iz, ib) - phi(ix, iy - 1, iz, ib)) * gy;
          rhogradphi(ix, iy, iz, ib, 3) = -0.5 * (rho(ix, iy, iz - 1, ib) + rho(ix, iy, iz, ib)) *
                                          (phi(ix, iy, iz, ib) - phi(ix, iy, iz - 1, ib)) * gz;
        }
    }
}

}  // namespace orv
