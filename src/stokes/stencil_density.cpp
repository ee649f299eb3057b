// The density-dependent steps of the stencil builder: the working density
// (floor under a sticky-air layer, copy at a free surface), the compressible
// terms with the mass-flux continuity, and the density-jump stabilisation
// of the vertical momentum.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/halo_exchange.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/viscostuff.hpp"
#include "stokes/stencil_build.hpp"

namespace orv::stencil_build {

void prepare_density(const Build& s) {
  if (refstat.density_mode == 0 || !bcs.air_layer) return;
  const View4& rho = s.rho;
  if (!bcs.free_surface_duretz) {
    // Sticky air: no density below 95 % of the lightest surface reference
    // density of the first two phase systems.
    const int n = std::clamp(phase_change.nphase_systems, 1, 2);
    double rmin = std::numeric_limits<double>::infinity();
    for (int p = 1; p <= n; ++p)
      if (!std::isnan(refstat.rhoref_surf(p))) rmin = std::min(rmin, refstat.rhoref_surf(p));
    const double rho_min = 0.95 * rmin;
    double* r = rho.data();
    for (std::size_t q = 0; q < rho.size(); ++q)
      if (r[q] < rho_min) r[q] = rho_min;
    return;
  }
  // Free surface over a vacuum: the surface cell and the first vacuum cell
  // take the density of the cell below the surface cell. Only some
  // processes may meet the errors, so they take every process down.
  const int sxx = viscostuff.exx;
  for (int b = 1; b <= s.nb; ++b)
    for (int j = 0; j <= s.ny; ++j)
      for (int i = 0; i <= s.nx; ++i) {
        if (!s.g.top) {
          if (s.eta(i, j, s.nz - 1, b, sxx) == 0)
            ORV_FAIL(local, "ERROR in operator_stencils: free surface below top subdomain");
          continue;
        }
        int k = s.nz - 1;
        while (k >= 0 && s.eta(i, j, k, b, sxx) == 0) --k;
        if (k < 0) ORV_FAIL(local, "ERROR in operator_stencils: free surface not in top subdomain");
        rho(i, j, k, b) = rho(i, j, k - 1, b);
        rho(i, j, k + 1, b) = rho(i, j, k - 1, b);
      }
}

namespace {

// Density gradient at the faces, component c (1 x, 2 y, 3 z) of face-point
// (i, j, k) normal to the face where velocity component c of that index
// lives; x and y run one further in spherical grids.
FArray<double, 5> gradient_array(const Build& s) {
  const int xyghost = control.spherical ? 1 : 0;
  FArray<double, 5> gr(halo_layout(s.nx, s.ny, s.nz, s.nb, xyghost, 3));
  gr.fill(0.0);
  return gr;
}

// Fills the gradient of density r in layer k of block b (all face-points
// i = 0..nx, j = 0..ny); with `switches` the x and y components carry the
// factors that drop a direction a 2-D run lacks.
void fill_gradient_layer(const Build& s, const CView4& r, FArray<double, 5>& gr, int k, int b, bool switches) {
  const geominfo& g = s.g;
  const double xf = switches ? s.xfac : 1.0, yf = switches ? s.yfac : 1.0;
  const bool sph = control.spherical;
  const double sk = cdist(g, k);
  const double gx0 = sph ? xf / (g.dx * g.rad(1, k)) : xf / g.dx;
  const double gy0 = sph ? yf / (g.dy * g.rad(1, k)) : yf / g.dy;
  for (int j = 0; j <= s.ny; ++j)
    for (int i = 0; i <= s.nx; ++i) {
      const double r0 = r(i, j, k, b);
      gr(i, j, k, b, 1) = (r0 - r(i - 1, j, k, b)) * gx0;
      gr(i, j, k, b, 2) = (r0 - r(i, j - 1, k, b)) * (sph ? gy0 / g.sinth(1, i) : gy0);
      gr(i, j, k, b, 3) = (r0 - r(i, j, k - 1, b)) / sk;
    }
}

// Coefficient number (1-based) with which the equation of direction e sees
// velocity component c at offset (di, dj, dk) from its point, for the
// offsets the faces of the point's two cells have.
int coefficient_of(int e, int c, const int d[3]) {
  if (c == e) {
    for (int q = 0; q < 3; ++q)
      if (d[q] != 0) return 4 + 2 * q + (d[q] > 0 ? 1 : 0);
    return 3;
  }
  const int first = (e == 1 ? 2 : 1);  // the other components in the order x, y, z
  const int base = c == first ? 10 : 14;
  const bool own = d[c - 1] > 0, back = d[e - 1] < 0;
  return base + (own ? (back ? 1 : 0) : (back ? 3 : 2));
}

}  // namespace

void compressible_terms(const Build& s) {
  if (refstat.density_mode == 0) return;
  const geominfo& g = s.g;
  const viscostuff_t& v = viscostuff;
  const bool sph = control.spherical;
  const CView4 rho = s.rho;
  FArray<double, 5> gr = gradient_array(s);
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k) fill_gradient_layer(s, rho, gr, k, b, true);
  exchange_sides(gr.view(), g, sph ? 1 : 0, 5);
  double cx = 1.0 / 3, cy = 1.0 / 3, cz = 1.0 / 3;
  anti_squeeze_divv_coeffs(cx, cy, cz);
  const double d1x = 1 / g.dx, d1y = 1 / g.dy;
  const int nmax[3] = {s.nx, s.ny, s.nz};
  const int diag[3] = {v.exmom, v.eymom, v.ezmom};

  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k)
      for (int j = 0; j <= s.ny; ++j)
        for (int i = 0; i <= s.nx; ++i)
          for (int e = 1; e <= 3; ++e) {
            double* a = coefs(s, i, j, k, b, e);
            if (a[2] == 0 || s.eta(i, j, k, b, diag[e - 1]) == 0) continue;
            const int pt[3] = {i, j, k};
            // The point's plus cell P (its own index) and minus cell M.
            for (int side = 0; side < 2; ++side) {
              int cell[3] = {i, j, k};
              if (side == 1) --cell[e - 1];
              const int ci = cell[0], cj = cell[1], ck = cell[2];
              const double r = rho(ci, cj, ck, b);
              const double sgn = side == 0 ? 1.0 : -1.0;
              double Q;
              if (!sph) {
                Q = e == 1   ? sgn * cx * s.eta(ci, cj, ck, b, v.exx) * d1x / r
                    : e == 2 ? sgn * cy * s.eta(ci, cj, ck, b, v.eyy) * d1y / r
                             : sgn * cz * s.eta(ci, cj, ck, b, v.ezz) / (cdist(g, k) * r);
              } else if (e == 1) {
                Q = (sgn * cx * d1x * g.sinth(1, ci) * s.eta(ci, cj, ck, b, v.ett) / g.sinth(0, i) -
                     0.5 * cy * g.coth(1, i) * s.eta(ci, cj, ck, b, v.epp)) /
                    (g.rad(1, k) * r);
              } else if (e == 2) {
                Q = sgn * cy * d1y * s.eta(ci, cj, ck, b, v.epp) / (g.rad(1, k) * g.sinth(1, i) * r);
              } else {
                const double rck = g.rad(1, ck), rw = g.rad(0, k);
                Q = (sgn * cz * s.eta(ci, cj, ck, b, v.err) * rck * rck / (rw * cdist(g, k)) -
                     0.5 * cx * s.eta(ci, cj, ck, b, v.ett) - 0.5 * cy * s.eta(ci, cj, ck, b, v.epp)) /
                    (rw * r);
              }
              // The six faces of the cell: minus and plus face of each direction.
              for (int c = 1; c <= 3; ++c)
                for (int up = 0; up < 2; ++up) {
                  int f[3] = {ci, cj, ck};
                  f[c - 1] += up;
                  int fa[3];  // where the face's values are read
                  for (int q = 0; q < 3; ++q) fa[q] = std::min(f[q], nmax[q]);
                  double wgt = 1.0;
                  if (sph && c == 1) wgt = g.sinth(0, fa[0]) / g.sinth(1, ci);
                  if (sph && c == 3) {
                    const double rf = g.rad(0, fa[2]), rcc = g.rad(1, ck);
                    wgt = rf * rf / (rcc * rcc);
                  }
                  const int d[3] = {f[0] - pt[0], f[1] - pt[1], f[2] - pt[2]};
                  a[coefficient_of(e, c, d) - 1] += Q * wgt * gr(fa[0], fa[1], fa[2], b, c);
                }
            }
          }

  // Continuity of the mass flux: each face coefficient times the mean
  // density of the two cells the face separates.
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k)
      for (int j = 0; j <= s.ny; ++j)
        for (int i = 0; i <= s.nx; ++i) {
          if (s.eta(i, j, k, b, v.exx) == 0) continue;
          double* c = coefs(s, i, j, k, b, 4);
          const double r0 = rho(i, j, k, b);
          c[0] *= 0.5 * (rho(i - 1, j, k, b) + r0);
          c[1] *= 0.5 * (rho(std::min(i + 1, s.nx), j, k, b) + r0);
          c[2] *= 0.5 * (rho(i, j - 1, k, b) + r0);
          c[3] *= 0.5 * (rho(i, std::min(j + 1, s.ny), k, b) + r0);
          c[4] *= 0.5 * (rho(i, j, k - 1, b) + r0);
          c[5] *= 0.5 * (rho(i, j, std::min(k + 1, s.nz), b) + r0);
        }
}

void density_jump_terms(const Build& s, const CView4& rho_in, double dt) {
  if (!timestep.density_jump_stabilization) return;
  const geominfo& g = s.g;
  // The floor and the free-surface copy do not reach these terms.
  if (bcs.air_layer) {
    const double* src = rho_in.data();
    double* dst = s.rho.data();
    for (std::size_t q = 0; q < s.rho.size(); ++q) dst[q] = src[q];
  }
  FArray<double, 5> gr = gradient_array(s);
  const bool sph = control.spherical;
  if (bcs.air_layer)
    for (int b = 1; b <= s.nb; ++b)
      for (int k = 0; k <= s.nz; ++k)
        if (grid.domain_depth - g.z(1, k) < 1.5 * bcs.air_thickness) fill_gradient_layer(s, s.rho, gr, k, b, !sph);
  exchange_sides(gr.view(), g, sph ? 1 : 0, 5);
  const double theta = refstat.grav0 * refstat.ra0 / refstat.drho_thermal * dt * timestep.density_jump_theta;
  const double theta4 = timestep.density_jump_simplify ? 0.0 : 0.25 * theta;
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k)
      for (int j = 0; j <= s.ny; ++j) {
        const int jp = std::min(j + 1, s.ny);
        for (int i = 0; i <= s.nx; ++i) {
          double* a = coefs(s, i, j, k, b, 3);
          if (a[2] == 0) continue;
          const int ip = std::min(i + 1, s.nx);
          a[2] += theta * gr(i, j, k, b, 3);
          a[11] += theta4 * gr(i, j, k, b, 1);
          a[9] += theta4 * gr(ip, j, k, b, 1);
          a[12] += theta4 * gr(i, j, k - 1, b, 1);
          a[10] += theta4 * gr(ip, j, k - 1, b, 1);
          a[15] += theta4 * gr(i, j, k, b, 2);
          a[13] += theta4 * gr(i, jp, k, b, 2);
          a[16] += theta4 * gr(i, j, k - 1, b, 2);
          a[14] += theta4 * gr(i, jp, k - 1, b, 2);
        }
      }
}

}  // namespace orv::stencil_build
