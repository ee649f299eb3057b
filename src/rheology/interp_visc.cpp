/*
 * Derives from the cell-centre viscosity slot the other viscosity and coefficient slots of the
 * staggered Stokes operator. interp_visc checks the array layouts, rebuilds the normal copies and
 * shear slots on request, then fills the three momentum diagonals and last the continuity
 * coefficient, in Cartesian or spherical geometry. That order is needed: the diagonals read the
 * shear slots, and the continuity coefficient divides by the diagonals. A centre viscosity of
 * exactly 0 marks air and gives zero coefficients where only air adjoins. Separately,
 * visc_cell_contrast reports the largest viscosity ratio between neighbouring cells.
 */
#include "rheology/interp_visc.hpp"

#include <algorithm>
#include <array>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "rheology/visc_means.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Copies slot `from` into slot `to` over the whole array when they differ.
void copy_slot(FView<double, 5> eta, int from, int to) {
  // Slot numbers may coincide; the two names then share one value and there is nothing to copy.
  if (from == to) return;
  for (int ib = eta.lbound(4); ib <= eta.ubound(4); ++ib)
    for (int k = eta.lbound(3); k <= eta.ubound(3); ++k)
      for (int j = eta.lbound(2); j <= eta.ubound(2); ++j)
        for (int i = eta.lbound(1); i <= eta.ubound(1); ++i) eta(i, j, k, ib, to) = eta(i, j, k, ib, from);
}

// Densities on the six faces of cell (i, j, k) of block ib, the mean of the
// two cells each face separates (order x-, x+, y-, y+, z-, z+); all 1
// when the continuity weights take no density.
std::array<double, 6> face_densities(FView<const double, 4> rho, int i, int j, int k, int ib, bool use_rho) {
  // rho is not touched in this case, which matters because interp_visc checks its layout only when
  // density_mode is non-zero.
  if (!use_rho) return {1, 1, 1, 1, 1, 1};
  const double r = rho(i, j, k, ib);
  // With 3300 in this cell and 3400 in the cell at i + 1, the x+ entry is 3350. The neighbours of
  // border cells come from the ghost layer of rho, which must be filled.
  return {0.5 * (rho(i - 1, j, k, ib) + r), 0.5 * (rho(i + 1, j, k, ib) + r), 0.5 * (rho(i, j - 1, k, ib) + r),
          0.5 * (rho(i, j + 1, k, ib) + r), 0.5 * (rho(i, j, k - 1, ib) + r), 0.5 * (rho(i, j, k + 1, ib) + r)};
}

// Normal copies and shear slots from the cell-centre slot.
void edges_from_centres(FView<double, 5> eta, const geominfo& g, int nx, int ny, int nz, int nb) {
  const viscostuff_t& vs = viscostuff;
  const char law = visc_mean::law();
  // The normal copies come first because the eyz means read eyy. In the loops below, an index that
  // is also read at minus one starts at 0 and the others start at -1, so ghost edges are filled as
  // far as the centre slot reaches.
  copy_slot(eta, vs.exx, vs.eyy);
  copy_slot(eta, vs.exx, vs.ezz);
  const int exx = vs.exx, eyy = vs.eyy;
  // Weights of the cells above (eu) and below (el) z-wall k: each cell is
  // weighted by the distance on the other side of the wall; eu + el = 2.
  auto eu_el = [&](int k, int km, double& eu, double& el) {
    // The two distances are the half cells on either side of wall k. With 1 above and 3 below,
    // dzavg is 2, eu is 1.5 and el is 0.5, so the nearer cell counts more.
    const double dzavg = 0.5 * (g.dz(0, k) + g.dz(1, km));
    eu = g.dz(1, km) / dzavg;
    el = g.dz(0, k) / dzavg;
  };
  if (!bcs.free_surface_duretz) {
    for (int ib = 1; ib <= nb; ++ib) {
      // These edges lie at the height of a layer's centre, so the four cells share one layer and
      // need no distance weights.
      for (int k = -1; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
          for (int i = 0; i <= nx; ++i)
            eta(i, j, k, ib, vs.exy) = visc_mean::i4(law, eta(i, j, k, ib, exx), eta(i, j - 1, k, ib, exx),
                                                     eta(i - 1, j, k, ib, exx), eta(i - 1, j - 1, k, ib, exx));
      for (int k = 0; k <= nz; ++k) {
        double eu, el;
        // The weights multiply the viscosities before the mean. Two cells carry eu and two carry
        // el, so an arithmetic mean of four equal viscosities still returns that viscosity.
        eu_el(k, k - 1, eu, el);
        for (int j = -1; j <= ny; ++j)
          for (int i = 0; i <= nx; ++i)
            eta(i, j, k, ib, vs.exz) =
                visc_mean::i4(law, eta(i, j, k, ib, exx) * eu, eta(i, j, k - 1, ib, exx) * el,
                              eta(i - 1, j, k, ib, exx) * eu, eta(i - 1, j, k - 1, ib, exx) * el);
        for (int j = 0; j <= ny; ++j)
          for (int i = -1; i <= nx; ++i)
            eta(i, j, k, ib, vs.eyz) =
                visc_mean::i4(law, eta(i, j, k, ib, eyy) * eu, eta(i, j, k - 1, ib, eyy) * el,
                              eta(i, j - 1, k, ib, eyy) * eu, eta(i, j - 1, k - 1, ib, eyy) * el);
      }
    }
    // Shear viscosity is symmetric here: the mirrored slots take the same edge values.
    copy_slot(eta, vs.exy, vs.eyx);
    copy_slot(eta, vs.exz, vs.ezx);
    copy_slot(eta, vs.eyz, vs.ezy);
    return;
  }
  // Zero-viscosity air: an edge next to a velocity point that lies between
  // two air cells gets 0; otherwise the mean of its non-zero cells, scaled
  // by their fraction.
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k) {
      // At the lower border of the array a cell takes the place of its absent neighbour, so the
      // edges can be filled from -1 upward without reading out of range.
      const int km = std::max(k - 1, -1);
      double eu, el;
      eu_el(k, km, eu, el);
      for (int j = -1; j <= ny; ++j) {
        const int jm = std::max(j - 1, -1);
        for (int i = -1; i <= nx; ++i) {
          const int im = std::max(i - 1, -1);
          auto e = [&](int a, int b, int c) { return eta(a, b, c, ib, exx); };
          const bool c0 = e(i, j, k) == 0.0;
          // A velocity point lies on the face between two cells and is missing when both are zero.
          // vx_missing tests the face between i - 1 and i in row j; the ym, xm and zm forms test
          // the same kind of face one row, column or layer lower.
          const bool vx_missing = c0 && e(im, j, k) == 0.0;
          const bool vx_ym_missing = e(i, jm, k) == 0.0 && e(im, jm, k) == 0.0;
          const bool vx_zm_missing = e(i, j, km) == 0.0 && e(im, j, km) == 0.0;
          const bool vy_missing = c0 && e(i, jm, k) == 0.0;
          const bool vy_xm_missing = e(im, j, k) == 0.0 && e(im, jm, k) == 0.0;
          const bool vy_zm_missing = e(i, j, km) == 0.0 && e(i, jm, km) == 0.0;
          const bool vz_missing = c0 && e(i, j, km) == 0.0;
          const bool vz_xm_missing = e(im, j, k) == 0.0 && e(im, j, km) == 0.0;
          const bool vz_ym_missing = e(i, jm, k) == 0.0 && e(i, jm, km) == 0.0;
          double v = 0.0;
          // One missing point among the four around the edge is enough for 0. Two air cells side
          // by side therefore clear the edge, while a single air cell or two diagonal ones leave
          // the scaled mean of the rest.
          if (!(vx_missing || vx_ym_missing || vy_missing || vy_xm_missing))
            v = visc_mean::i4_fs(law, e(i, j, k), e(i, jm, k), e(im, j, k), e(im, jm, k));
          eta(i, j, k, ib, vs.exy) = v;
          eta(i, j, k, ib, vs.eyx) = v;
          // Multiplying by eu or el before the mean does no harm to the air test, since a zero
          // cell stays exactly zero.
          v = 0.0;
          if (!(vx_missing || vx_zm_missing || vz_missing || vz_xm_missing))
            v = visc_mean::i4_fs(law, e(i, j, k) * eu, e(i, j, km) * el, e(im, j, k) * eu, e(im, j, km) * el);
          eta(i, j, k, ib, vs.exz) = v;
          eta(i, j, k, ib, vs.ezx) = v;
          v = 0.0;
          if (!(vy_missing || vy_zm_missing || vz_missing || vz_ym_missing))
            v = visc_mean::i4_fs(law, e(i, j, k) * eu, e(i, j, km) * el, e(i, jm, k) * eu, e(i, jm, km) * el);
          eta(i, j, k, ib, vs.eyz) = v;
          eta(i, j, k, ib, vs.ezy) = v;
        }
      }
    }
}

// Fills the momentum diagonals for indices 0 to nx, ny and nz, then econt for cells up to n - 1,
// whose upper faces need the diagonals at n. Each diagonal is minus the sum of the surrounding
// viscosities over products of spacings, normal terms doubled. With unit spacing and viscosity 1
// throughout, exmom is -(4 + 2 + 2) = -8, and with unit density in three dimensions econt is 6 /
// -8 = -0.75.
void diagonals_cartesian(FView<double, 5> eta, FView<const double, 4> rho, const geominfo& g, int nx, int ny,
                         int nz, int nb) {
  const viscostuff_t& s = viscostuff;
  const double d2x = 1.0 / (g.dx * g.dx), d2y = 1.0 / (g.dy * g.dy);
  // A two-dimensional run drops the fluxes along the absent direction from the continuity sum
  // only; the Cartesian momentum diagonals keep all their terms.
  const double xfac = control.twod_yz ? 0.0 : 1.0, yfac = control.twod_xz ? 0.0 : 1.0;
  const bool use_rho = refstat.density_mode != 0;
  for (int ib = 1; ib <= nb; ++ib) {
    for (int k = 0; k <= nz; ++k) {
      // The clamp keeps index k + 1 inside the array on the last plane, where the wall's own shear
      // value is then used twice; ip and jp do the same sideways.
      const int kp = std::min(k + 1, nz);
      // dzk and dzkm are the heights of cells k and k - 1; h and hp below are the distances
      // between cell centres across the walls under and over cell k.
      const double dzk = g.dz(0, k) + g.dz(1, k), dzkm = g.dz(0, k - 1) + g.dz(1, k - 1);
      const double h = g.dz(1, k - 1) + g.dz(0, k), hp = g.dz(1, k) + g.dz(0, kp);
      for (int j = 0; j <= ny; ++j) {
        const int jp = std::min(j + 1, ny);
        for (int i = 0; i <= nx; ++i) {
          const int ip = std::min(i + 1, nx);
          auto v = [&](int a, int b, int c, int slot) { return eta(a, b, c, ib, slot); };
          // A diagonal is 0 only if both cells sharing the face are air; one cell with material is
          // enough to keep the equation at that point.
          const bool zero = v(i, j, k, s.exx) == 0.0;
          eta(i, j, k, ib, s.exmom) =
              (zero && v(i - 1, j, k, s.exx) == 0.0)
                  ? 0.0
                  : -(2.0 * d2x * (v(i, j, k, s.exx) + v(i - 1, j, k, s.exx)) +
                      d2y * (v(i, j, k, s.exy) + v(i, jp, k, s.exy)) +
                      (v(i, j, k, s.exz) / h + v(i, j, kp, s.exz) / hp) / dzk);
          eta(i, j, k, ib, s.eymom) =
              (zero && v(i, j - 1, k, s.exx) == 0.0)
                  ? 0.0
                  : -(2.0 * d2y * (v(i, j, k, s.eyy) + v(i, j - 1, k, s.eyy)) +
                      d2x * (v(ip, j, k, s.eyx) + v(i, j, k, s.eyx)) +
                      (v(i, j, k, s.eyz) / h + v(i, j, kp, s.eyz) / hp) / dzk);
          eta(i, j, k, ib, s.ezmom) =
              (zero && v(i, j, k - 1, s.exx) == 0.0)
                  ? 0.0
                  : -(2.0 * (v(i, j, k, s.ezz) / dzk + v(i, j, k - 1, s.ezz) / dzkm) / h +
                      d2x * (v(ip, j, k, s.ezx) + v(i, j, k, s.ezx)) +
                      d2y * (v(i, j, k, s.ezy) + v(i, jp, k, s.ezy)));
        }
      }
    }
    for (int k = 0; k < nz; ++k) {
      const double dzk = g.dz(0, k) + g.dz(1, k);
      const double h = g.dz(1, k - 1) + g.dz(0, k), hup = g.dz(1, k) + g.dz(0, k + 1);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          // Air cells skip the divisions. In a cell with material the six face diagonals cannot
          // have been set to 0 as air, because this cell is one of the two sides of each face.
          if (eta(i, j, k, ib, s.exx) == 0.0) {
            eta(i, j, k, ib, s.econt) = 0.0;
            continue;
          }
          const auto [rxm, rxp, rym, ryp, rzm, rzp] = face_densities(rho, i, j, k, ib, use_rho);
          // Each face adds its density over its momentum diagonal and over the spacings, as in a
          // divergence of pressure differences scaled by the inverse diagonal.
          eta(i, j, k, ib, s.econt) =
              xfac * d2x * (rxm / eta(i, j, k, ib, s.exmom) + rxp / eta(i + 1, j, k, ib, s.exmom)) +
              yfac * d2y * (rym / eta(i, j, k, ib, s.eymom) + ryp / eta(i, j + 1, k, ib, s.eymom)) +
              (rzm / (h * eta(i, j, k, ib, s.ezmom)) + rzp / (hup * eta(i, j, k + 1, ib, s.ezmom))) / dzk;
        }
    }
  }
}

// Same sequence as the Cartesian version, with x as colatitude, y as longitude and z as radius.
// First index 0 of the metric arrays means a wall and 1 a centre. Here xfac and yfac also switch
// terms of the momentum diagonals. The sines are divisors and must not be zero.
void diagonals_spherical(FView<double, 5> eta, FView<const double, 4> rho, const geominfo& g, int nx, int ny,
                         int nz, int nb) {
  const viscostuff_t& s = viscostuff;
  const double d1t = 1.0 / g.dx, d2t = d1t * d1t, d2p = 1.0 / (g.dy * g.dy);
  const double xfac = control.twod_yz ? 0.0 : 1.0, yfac = control.twod_xz ? 0.0 : 1.0;
  const bool use_rho = refstat.density_mode != 0;
  double vrc_t, vrc_p, vrc_r;
  anti_squeeze_vr_coeffs(vrc_t, vrc_p, vrc_r);
  // Only the radial coefficient enters the diagonals, and by half its value. With asrc = 0 the
  // radial normal terms are the plain ones; with asrc = 1 the last term of ermom vanishes.
  const double asrc = 0.5 * vrc_r;
  auto sw = [&](int i) { return g.sinth(0, i); };
  auto sc = [&](int i) { return g.sinth(1, i); };
  auto cw = [&](int i) { return g.coth(0, i); };
  auto cc = [&](int i) { return g.coth(1, i); };
  for (int ib = 1; ib <= nb; ++ib) {
    for (int k = 0; k <= nz; ++k) {
      const int kp = std::min(k + 1, nz);
      const double dzk = g.dz(0, k) + g.dz(1, k), dzkm = g.dz(0, k - 1) + g.dz(1, k - 1);
      const double h = g.dz(1, k - 1) + g.dz(0, k), hp = g.dz(1, k) + g.dz(0, kp);
      const double r0 = g.rad(0, k), r1 = g.rad(0, kp), rc = g.rad(1, k), rm = g.rad(1, k - 1);
      // Radial shear in the two tangential equations. The squared radius comes from the
      // divergence, the halves from the extra stress-over-radius term averaged between the two
      // walls. That term lowers the lower wall's part and raises the upper one's, because the two
      // wall stresses depend on this velocity with opposite signs.
      const double bl = (r0 * r0 / (rc * dzk) - 0.5) * r0 / h;
      const double bu = (r1 * r1 / (rc * dzk) + 0.5) * r1 / hp;
      for (int j = 0; j <= ny; ++j) {
        const int jp = std::min(j + 1, ny);
        for (int i = 0; i <= nx; ++i) {
          const int ip = std::min(i + 1, nx);
          auto v = [&](int a, int b, int c, int slot) { return eta(a, b, c, ib, slot); };
          const bool zero = v(i, j, k, s.exx) == 0.0;
          if (zero && v(i - 1, j, k, s.exx) == 0.0) {
            eta(i, j, k, ib, s.etmom) = 0.0;
          } else {
            const double a = 2.0 * xfac * d2t * (sc(i) * v(i, j, k, s.ett) + sc(i - 1) * v(i - 1, j, k, s.ett)) / sw(i);
            const double b = bl * v(i, j, k, s.etr) + bu * v(i, j, kp, s.etr);
            const double c = yfac * d2p * (v(i, j, k, s.etp) + v(i, jp, k, s.etp)) / (sw(i) * sw(i));
            // Cotangent term of the azimuthal normal stress: the stress factor 2, times one half
            // for averaging the velocity to the centres, times one half for averaging the stress
            // back to the wall, makes 0.5.
            const double d = 0.5 * xfac * cw(i) * (cc(i) * v(i, j, k, s.epp) + cc(i - 1) * v(i - 1, j, k, s.epp));
            eta(i, j, k, ib, s.etmom) = -(a + b + c + d) / (rc * rc);
          }
          if (zero && v(i, j - 1, k, s.exx) == 0.0) {
            eta(i, j, k, ib, s.epmom) = 0.0;
          } else {
            // The half cotangents play the part of the halves in bl and bu, with opposite signs at
            // the two colatitude walls.
            const double a = xfac *
                             ((sw(i) * d1t / sc(i) - 0.5 * cc(i)) * sw(i) * v(i, j, k, s.ept) +
                              (sw(ip) * d1t / sc(i) + 0.5 * cc(i)) * sw(ip) * v(ip, j, k, s.ept)) *
                             d1t / sc(i);
            const double b = bl * v(i, j, k, s.epr) + bu * v(i, j, kp, s.epr);
            const double c = 2.0 * yfac * d2p * (v(i, j, k, s.epp) + v(i, j - 1, k, s.epp)) / (sc(i) * sc(i));
            eta(i, j, k, ib, s.epmom) = -(a + b + c) / (rc * rc);
          }
          if (zero && v(i, j, k - 1, s.exx) == 0.0) {
            eta(i, j, k, ib, s.ermom) = 0.0;
          } else {
            const double t1 = 2.0 / h *
                              ((1.0 / dzk - asrc / rc) * rc * rc * v(i, j, k, s.err) +
                               (asrc / rm + 1.0 / dzkm) * rm * rm * v(i, j, k - 1, s.err));
            const double t2 = xfac * d2t * (sw(ip) * v(ip, j, k, s.ert) + sw(i) * v(i, j, k, s.ert)) / sc(i);
            const double t3 = yfac * d2p * (v(i, j, k, s.erp) + v(i, jp, k, s.erp)) / (sc(i) * sc(i));
            eta(i, j, k, ib, s.ermom) = -(t1 + t2 + t3) / (r0 * r0) -
                                        (1.0 - asrc) * (v(i, j, k, s.err) / rc + v(i, j, k - 1, s.err) / rm) / r0;
          }
        }
      }
    }
    for (int k = 0; k < nz; ++k) {
      const double dzk = g.dz(0, k) + g.dz(1, k);
      const double h = g.dz(1, k - 1) + g.dz(0, k), hup = g.dz(1, k) + g.dz(0, k + 1);
      const double r0 = g.rad(0, k), r1 = g.rad(0, k + 1), rc = g.rad(1, k);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          if (eta(i, j, k, ib, s.exx) == 0.0) {
            eta(i, j, k, ib, s.econt) = 0.0;
            continue;
          }
          const auto [rxm, rxp, rym, ryp, rzm, rzp] = face_densities(rho, i, j, k, ib, use_rho);
          // 4 over the squared sum of radii is 1 over the squared mean radius: r0 = 1 and r1 = 3
          // give 4 / 16, with a mean radius of 2.
          const double radial = 4.0 / ((r0 + r1) * (r0 + r1) * dzk) *
                                (r0 * r0 * rzm / (h * eta(i, j, k, ib, s.ermom)) +
                                 r1 * r1 * rzp / (hup * eta(i, j, k + 1, ib, s.ermom)));
          const double lateral =
              2.0 / (rc * (r0 + r1) * sc(i)) *
              (xfac * d2t *
                   (sw(i) * rxm / eta(i, j, k, ib, s.etmom) + sw(i + 1) * rxp / eta(i + 1, j, k, ib, s.etmom)) +
               yfac * d2p / sc(i) * (rym / eta(i, j, k, ib, s.epmom) + ryp / eta(i, j + 1, k, ib, s.epmom)));
          eta(i, j, k, ib, s.econt) = radial + lateral;
        }
    }
  }
}

}  // namespace

void interp_visc(FView<double, 5> eta, FView<const double, 4> rho, const geominfo& g, bool all) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The layouts are checked before anything is written, so a field of another grid level stops
  // here instead of being indexed wrongly.
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "interp_visc");
  if (refstat.density_mode != 0) check_layout(rho, scalar_layout(nx, ny, nz, nb), "interp_visc");
  if (all) edges_from_centres(eta, g, nx, ny, nz, nb);
  if (control.cylindrical) ORV_FAIL(collective, "store_weights_eta: cylindrical not yet implemented");
  if (control.spherical)
    diagonals_spherical(eta, rho, g, nx, ny, nz, nb);
  else
    diagonals_cartesian(eta, rho, g, nx, ny, nz, nb);
}

// Each cell with material is compared with its upper neighbour in the three directions, so a pair
// within the process is met once. The last cells read the ghost layer, which must be filled
// beforehand.
void visc_cell_contrast(FView<const double, 5> eta, const geominfo& g, double rmax[3]) {
  const int ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int exx = viscostuff.exx;
  // 0.5 lies below any true ratio, since the larger of v / w and w / v is at least 1. A result of
  // 0.5 thus means that no pair was found.
  double run[3] = {0.5, 0.5, 0.5};
  bool marked[3] = {false, false, false};
  auto take = [&](int d, double v, double w) {
    if (w == 0.0) return;
    // Both quotients are tried so that the direction of the jump does not matter: 2 next to 8
    // gives 4 either way.
    run[d] = std::max({run[d], v / w, w / v});
    marked[d] = true;
  };
  for (int j = 0; j < ny; ++j)
    for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i)
      for (int ib = 1; ib <= nb; ++ib)
        for (int k = 0; k < nz; ++k) {
          const double v = eta(i, j, k, ib, exx);
          if (v == 0.0) continue;
          take(0, v, eta(i + 1, j, k, ib, exx));
          take(1, v, eta(i, j + 1, k, ib, exx));
          take(2, v, eta(i, j, k + 1, ib, exx));
        }
  for (int d = 0; d < 3; ++d) rmax[d] = marked[d] ? run[d] : 0.5;
  // Each process of the level has to reach this call, also one that found no pair and contributes
  // 0.5.
  grhigh(rmax, 3, g);
  console::form("(a30,1p,3e10.2)", "Inter-cell visc jump in x,y,z:", rmax[0], rmax[1], rmax[2]);
}

void visc_cell_contrast(FView<const double, 5> eta, const geominfo& g) {
  double rmax[3];
  visc_cell_contrast(eta, g, rmax);
}

}  // namespace orv
