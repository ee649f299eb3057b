/*
 * Solves for the potential at the two shell boundaries and for the topography shifted by it, one
 * harmonic at a time. The spectra of topography and density anomalies come first; the anomalies
 * are then summed over radius, and a 2x2 system couples the two boundaries for each degree and
 * order. The transforms back to the grid come last, when the coefficients are complete.
 */
#include "diagnostics/geoid.hpp"

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "diagnostics/gravity_potential.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {

void calc_geoid(FView<const double, 4> rho, FView<const double, 4> cs_in, int lmax, FView<cplx, 3> geoid_lm,
                FView<double, 4> geoidr, FView<cplx, 3> cs_new_lm, FView<double, 4> cs_out) {
  // Turns a potential divided by 4 pi G into a height: times 4 pi G, over gravity.
  const double beta = gcoeff() / refstat.grav0;
  if (!control.spherical) ORV_FAIL(collective, "ERROR: Geoid only compatible with spherical geometry");
  check_layout(geoid_lm, {Range{1, 2}, Range{0, lmax}, Range{0, lmax}}, "calc_geoid");
  check_layout(cs_new_lm, {Range{1, 2}, Range{0, lmax}, Range{0, lmax}}, "calc_geoid");
  if (bcs.air_layer) console::line(console::always, "WARNING: GEOID NOT CORRECT WHEN AIR LAYER");

  FArray<cplx, 3> cs_in_lm, drho_lm;
  boundary_and_anomaly_spectra(rho, cs_in, lmax, cs_in_lm, drho_lm);

  // Potential of the internal anomalies at the two boundaries, shell by shell.
  const int nztot = grid.nztot;
  const double rc = grid.r_cmb, rs = grid.r_surf;
  FArray<cplx, 3> uint(Range{1, 2}, Range{0, lmax}, Range{0, lmax});
  for (int l = 1; l <= lmax; ++l)
    for (int ir = 0; ir < nztot; ++ir) {
      const double r = layer_radius(ir), dr = layer_thickness(ir);
      // With l = 2, rc = 1 and r = 2 this weight is dr / 2; the factor 1 / (2l + 1) waits for the
      // solve below.
      const double below = ipow(rc, l) / ipow(r, l - 1) * dr;      // at the CMB, of a shell above it
      const double above = ipow(r, l + 2) / ipow(rs, l + 1) * dr;  // at the surface, of a shell below it
      for (int m = 0; m <= l; ++m) {
        uint(1, l, m) += drho_lm(l, m, ir) * below;
        uint(2, l, m) += drho_lm(l, m, ir) * above;
      }
    }

  geoid_lm.fill(cplx(0, 0));
  cs_new_lm.fill(cplx(0, 0));
  console::line("  l   m      CMB topography        Surface topography           Geoid");
  console::line("             cos        sin         cos         sin         cos         sin");
  const refstat_t& r = refstat;
  const double q = rc / rs;
  for (int l = 2; l <= lmax; ++l) {
    const double f = 1.0 / (2 * l + 1);
    // The surface sheet acts at the CMB with q^l, the CMB sheet at the surface with q^(l+1): 0.25
    // and 0.125 for q = 0.5, l = 2.
    const double ql = ipow(q, l), ql1 = ipow(q, l + 1);
    // The self-consistent pair x = f [u + sheets(h + beta x)] as a 2x2 system.
    const double a11 = f * beta * r.drho_cmb * rc - 1;
    const double a12 = f * beta * r.drho_surf * rs * ql;
    const double a21 = f * beta * r.drho_cmb * rc * ql1;
    const double a22 = f * beta * r.drho_surf * rs - 1;
    const double det = a11 * a22 - a12 * a21;
    // An x-z run solves only m = 0 and a y-z run only m = l; skipped orders keep the zeros filled
    // in above.
    int m0 = 0, m1 = l;
    if (control.twod_xz) m1 = 0;
    if (control.twod_yz) m0 = l;
    for (int m = m0; m <= m1; ++m) {
      const cplx h1 = cs_in_lm(1, l, m), h2 = cs_in_lm(2, l, m);
      const cplx b1 = -f * (uint(1, l, m) + r.drho_surf * rs * ql * h2 + r.drho_cmb * rc * h1);
      const cplx b2 = -f * (uint(2, l, m) + r.drho_surf * rs * h2 + r.drho_cmb * rc * ql1 * h1);
      const cplx x1 = (b1 * a22 - b2 * a12) / det;
      const cplx x2 = (a11 * b2 - a21 * b1) / det;
      cs_new_lm(1, l, m) = h1 + beta * x1;
      cs_new_lm(2, l, m) = h2 + beta * x2;
      // Only the stored geoid depends on the units; the topography shift needs beta in either
      // case, since x is still a potential.
      const double gscale = control.dimensional_units ? beta : 1.0;
      geoid_lm(1, l, m) = gscale * x1;
      geoid_lm(2, l, m) = gscale * x2;
      console::text(degree_table_line(l, m, cs_new_lm(1, l, m), cs_new_lm(2, l, m), geoid_lm(2, l, m)));
    }
  }

  spec_to_real2d(geoid_lm, lmax, geoidr);
  spec_to_real2d(cs_new_lm, lmax, cs_out);
}

}  // namespace orv
