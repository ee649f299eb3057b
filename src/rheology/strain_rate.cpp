/*
 * Turns a staggered velocity field into strain-rate and stress tensors, their second invariants,
 * the velocity gradient and, in 2D, exx, exz and the vorticity. Tensors hold nine components in
 * row order (1 xx, 2 xy, 3 xz, 4 yx, up to 9 zz), with the diagonal at cell centres and the shear
 * parts on cell edges. The usual path is calc_edot_tensor, then tensor_2nd_invariant, then
 * edot_to_stress, which overwrites the strain rate with stress in the same array, and the
 * invariant again. The global control switches choose between Cartesian, cylindrical and spherical
 * metrics.
 */
#include "rheology/strain_rate.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/global_grid.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

void check_u(FView<const double, 5> u, const geominfo& g, const char* routine) {
  check_layout(u, vp_layout(g), routine);
}

}  // namespace

// Fills the symmetric tensor from index -1 to n in each direction. The extra layer lets
// tensor_2nd_invariant read its upper neighbours without an exchange in between.
void calc_edot_tensor(FView<const double, 5> u, FView<double, 5> e, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_u(u, g, "calc_edot_tensor");
  check_layout(e, tensor_field_bounds(nx, ny, nz, nb), "calc_edot_tensor");
  if (control.cylindrical && !control.twod_xz) ORV_FAIL(collective, "calc_edot - cylindrical must be 2D");
  e.fill(0.0);
  double ath, aph, ar;
  // These weights spread the radial-velocity term a = vr/r over the three normal components.
  // Weights of 1, 1 and 0 give the ordinary spherical form.
  anti_squeeze_vr_coeffs(ath, aph, ar);
  const double dx = g.dx, dy = g.dy;
  for (int ib = 1; ib <= nb; ++ib) {
    auto vx = [&](int i, int j, int k) { return u(i, j, k, ib, 1); };
    auto vy = [&](int i, int j, int k) { return u(i, j, k, ib, 2); };
    auto vz = [&](int i, int j, int k) { return u(i, j, k, ib, 3); };
    for (int k = -1; k <= nz; ++k) {
      // Clamping keeps the vertical reads inside -1 to nz. At k = -1 the vertical differences of
      // vx and vy become zero while hm stays a real spacing, and at k = nz zz loses its
      // difference. The i + 1 and j + 1 reads are not clamped, so u must reach nx + 1 and ny + 1.
      const int km = std::max(k - 1, -1), kp = std::min(k + 1, nz);
      // h is the height of cell k, between its lower and upper faces; hm is the distance between
      // the centres of cells km and k. Index 0 of dz, rad and sinth refers to the face, index 1 to
      // the centre.
      const double h = g.dz(0, k) + g.dz(1, k), hm = g.dz(1, km) + g.dz(0, k);
      const double r0 = g.rad(0, k), rc = g.rad(1, k), rcm = g.rad(1, km);
      for (int j = -1; j <= ny; ++j) {
        const int jm = std::max(j - 1, -1);
        for (int i = -1; i <= nx; ++i) {
          const int im = std::max(i - 1, -1);
          double xx, yy, zz, xy, xz, yz;
          if (control.spherical) {
            const double s0 = g.sinth(0, i), sc = g.sinth(1, i), scm = g.sinth(1, im);
            // vz sits on the horizontal faces, so the two faces are averaged to the centre, where
            // xx, yy and zz live.
            const double a = 0.5 * (vz(i, j, k) + vz(i, j, kp)) / rc;
            xx = (vx(i + 1, j, k) - vx(i, j, k)) / (rc * dx) + ath * a;
            yy = (vy(i, j + 1, k) - vy(i, j, k)) / (rc * sc * dy) + aph * a +
                 0.5 * (vx(i, j, k) + vx(i + 1, j, k)) * g.coth(1, i) / rc;
            zz = (vz(i, j, kp) - vz(i, j, k)) / h + ar * a;
            // Differencing vy / sin(theta) rather than vy makes rigid rotation about the axis free
            // of shear: vy = 1.0 and 0.8 at sines 0.5 and 0.4 both give 2, so the difference is
            // zero.
            xy = 0.5 * (s0 * (vy(i, j, k) / sc - vy(im, j, k) / scm) / (rc * dx) +
                        (vx(i, j, k) - vx(i, jm, k)) / (rc * s0 * dy));
            // The same device in radius: vx / r is differenced and multiplied by the face radius.
            // With vx = 3.0 at r = 1.5 and 2.8 at r = 1.4 both quotients are 2, so rotation adds
            // no shear.
            xz = 0.5 * (r0 * (vx(i, j, k) / rc - vx(i, j, km) / rcm) / hm + (vz(i, j, k) - vz(im, j, k)) / (r0 * dx));
            yz = 0.5 * (r0 * (vy(i, j, k) / rc - vy(i, j, km) / rcm) / hm +
                        (vz(i, j, k) - vz(i, jm, k)) / (r0 * sc * dy));
          } else if (control.cylindrical) {
            // Here x is the angle, z the radius and y the straight axis, so only x derivatives are
            // divided by a radius, and the vr/r term enters xx alone.
            xx = (vx(i + 1, j, k) - vx(i, j, k)) / (rc * dx) + 0.5 * (vz(i, j, k) + vz(i, j, kp)) / rc;
            yy = (vy(i, j + 1, k) - vy(i, j, k)) / dy;
            zz = (vz(i, j, kp) - vz(i, j, k)) / h;
            xy = 0.5 * ((vx(i, j, k) - vx(i, jm, k)) / dy + (vy(i, j, k) - vy(im, j, k)) / (rc * dx));
            xz = 0.5 * (r0 * (vx(i, j, k) / rc - vx(i, j, km) / rcm) / hm + (vz(i, j, k) - vz(im, j, k)) / (r0 * dx));
            yz = 0.5 * ((vy(i, j, k) - vy(i, j, km)) / hm + (vz(i, j, k) - vz(i, jm, k)) / dy);
          } else {
            xx = (vx(i + 1, j, k) - vx(i, j, k)) / dx;
            yy = (vy(i, j + 1, k) - vy(i, j, k)) / dy;
            zz = (vz(i, j, kp) - vz(i, j, k)) / h;
            xy = 0.5 * ((vx(i, j, k) - vx(i, jm, k)) / dy + (vy(i, j, k) - vy(im, j, k)) / dx);
            xz = 0.5 * ((vx(i, j, k) - vx(i, j, km)) / hm + (vz(i, j, k) - vz(im, j, k)) / dx);
            yz = 0.5 * ((vy(i, j, k) - vy(i, j, km)) / hm + (vz(i, j, k) - vz(i, jm, k)) / dy);
          }
          e(i, j, k, ib, 1) = xx;
          e(i, j, k, ib, 5) = yy;
          e(i, j, k, ib, 9) = zz;
          // Both halves of the symmetric tensor are stored because the later steps treat them
          // separately, with their own viscosity slots and their own terms in the invariant.
          e(i, j, k, ib, 2) = e(i, j, k, ib, 4) = xy;
          e(i, j, k, ib, 3) = e(i, j, k, ib, 7) = xz;
          e(i, j, k, ib, 6) = e(i, j, k, ib, 8) = yz;
        }
      }
    }
  }
}

// Stores dv(a, b) as the derivative of velocity component a along direction b, so unlike
// calc_edot_tensor the result is not symmetric. It uses the same staggered positions and the same
// clamping at the lower and upper ends.
void calc_velgradient(FView<const double, 5> u, FView<double, 6> dv, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_u(u, g, "calc_velgradient");
  if (control.cylindrical) ORV_FAIL(collective, "velgradient + cylindrical not implemented yet");
  const double dx = g.dx, dy = g.dy;
  for (int ib = 1; ib <= nb; ++ib) {
    auto vx = [&](int i, int j, int k) { return u(i, j, k, ib, 1); };
    auto vy = [&](int i, int j, int k) { return u(i, j, k, ib, 2); };
    auto vz = [&](int i, int j, int k) { return u(i, j, k, ib, 3); };
    for (int k = -1; k <= nz; ++k) {
      const int km = std::max(k - 1, -1), kp = std::min(k + 1, nz);
      const double h = g.dz(0, k) + g.dz(1, k), hm = g.dz(1, km) + g.dz(0, k);
      for (int j = -1; j <= ny; ++j) {
        const int jm = std::max(j - 1, -1);
        for (int i = -1; i <= nx; ++i) {
          const int im = std::max(i - 1, -1);
          auto d = [&](int a, int b) -> double& { return dv(i, j, k, ib, a, b); };
          if (!control.spherical) {
            d(1, 1) = (vx(i + 1, j, k) - vx(i, j, k)) / dx;
            d(2, 2) = (vy(i, j + 1, k) - vy(i, j, k)) / dy;
            d(3, 3) = (vz(i, j, kp) - vz(i, j, k)) / h;
            d(2, 1) = (vy(i, j, k) - vy(im, j, k)) / dx;
            d(3, 1) = (vz(i, j, k) - vz(im, j, k)) / dx;
            d(1, 2) = (vx(i, j, k) - vx(i, jm, k)) / dy;
            d(3, 2) = (vz(i, j, k) - vz(i, jm, k)) / dy;
            d(1, 3) = (vx(i, j, k) - vx(i, j, km)) / hm;
            d(2, 3) = (vy(i, j, k) - vy(i, j, km)) / hm;
          } else {
            const double r0 = g.rad(0, k), rc = g.rad(1, k);
            const double s0 = g.sinth(0, i), sc = g.sinth(1, i), cot0 = g.coth(0, i), cotc = g.coth(1, i);
            const double vrc = 0.5 * (vz(i, j, k) + vz(i, j, kp)), vtc = 0.5 * (vx(i, j, k) + vx(i + 1, j, k));
            // The anti-squeeze weights are not applied here, so the diagonal equals that of
            // calc_edot_tensor only when those weights are 1, 1 and 0.
            d(1, 1) = (vx(i + 1, j, k) - vx(i, j, k)) / (rc * dx) + vrc / rc;
            d(2, 1) = (vy(i, j, k) - vy(im, j, k)) / (rc * dx);
            // The subtracted term comes from the turning of the unit vectors along the sphere. vx
            // is averaged over the cells below and above to reach the face radius r0, where this
            // derivative lives.
            d(3, 1) = (vz(i, j, k) - vz(im, j, k)) / (r0 * dx) - 0.5 * (vx(i, j, km) + vx(i, j, k)) / r0;
            d(1, 2) = (vx(i, j, k) - vx(i, jm, k)) / (rc * s0 * dy) - 0.5 * (vy(im, j, k) + vy(i, j, k)) * cot0 / rc;
            d(2, 2) = (vy(i, j + 1, k) - vy(i, j, k)) / (rc * sc * dy) + (vrc + vtc * cotc) / rc;
            d(3, 2) = (vz(i, j, k) - vz(i, jm, k)) / (r0 * sc * dy) - 0.5 * (vy(i, j, km) + vy(i, j, k)) / r0;
            d(1, 3) = (vx(i, j, k) - vx(i, j, km)) / hm;
            d(2, 3) = (vy(i, j, k) - vy(i, j, km)) / hm;
            d(3, 3) = (vz(i, j, kp) - vz(i, j, k)) / h;
          }
        }
      }
    }
  }
}

// Computes the square root of half the sum of squared deviatoric components, at cell centres. It
// serves strain rate and stress alike, since both use the same component order and positions.
void tensor_2nd_invariant(FView<const double, 5> t, FView<double, 4> t2nd, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(t, tensor_field_bounds(nx, ny, nz, nb), "tensor_2nd_invariant");
  check_layout(t2nd, scalar_layout(nx, ny, nz, nb), "tensor_2nd_invariant");
  double cx, cy, cz;
  anti_squeeze_divv_coeffs(cx, cy, cz);
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          auto c = [&](int a, int b, int kk, int comp) { return t(a, b, kk, ib, comp); };
          // The weighted trace is taken out first, so volume change does not count. With weights
          // of one third, a diagonal of 3, 0, 0 becomes 2, -1, -1, whose squares sum to 6 and give
          // sqrt(3).
          const double dsum = c(i, j, k, 1) + c(i, j, k, 5) + c(i, j, k, 9);
          const double dxx = c(i, j, k, 1) - cx * dsum, dyy = c(i, j, k, 5) - cy * dsum,
                       dzz = c(i, j, k, 9) - cz * dsum;
          double sq = dxx * dxx + dyy * dyy + dzz * dzz;
          // Shear components are averaged from the four surrounding edges to the centre before
          // squaring, so values of alternating sign cancel. A uniform dvx/dz of 2 gives xz = zx =
          // 1, a sum of 2 and an invariant of 1.
          for (int comp : {2, 4}) {
            const double m = 0.25 * (c(i, j, k, comp) + c(i + 1, j, k, comp) + c(i, j + 1, k, comp) +
                                     c(i + 1, j + 1, k, comp));
            sq += m * m;
          }
          for (int comp : {3, 7}) {
            const double m = 0.25 * (c(i, j, k, comp) + c(i + 1, j, k, comp) + c(i, j, k + 1, comp) +
                                     c(i + 1, j, k + 1, comp));
            sq += m * m;
          }
          for (int comp : {6, 8}) {
            const double m = 0.25 * (c(i, j, k, comp) + c(i, j + 1, k, comp) + c(i, j, k + 1, comp) +
                                     c(i, j + 1, k + 1, comp));
            sq += m * m;
          }
          t2nd(i, j, k, ib) = std::sqrt(0.5 * sq);
        }
  // The loop fills interior cells only; the side values are set from them afterwards.
  scalar_sidesbcs(t2nd, g, -1.0);
}

// Works in place: t enters as strain rate and leaves as twice viscosity times its deviatoric part.
// A second call on the same array would multiply by viscosity again.
void edot_to_stress(FView<double, 5> t, FView<const double, 5> eta, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "edot_to_stress");
  const viscostuff_t& v = viscostuff;
  double cx, cy, cz;
  anti_squeeze_divv_coeffs(cx, cy, cz);
  // Maps tensor component to viscosity slot. The leading 0 is padding so that components can be
  // used as 1-based indices.
  const int slot[10] = {0, v.exx, v.exy, v.exz, v.eyx, v.eyy, v.eyz, v.ezx, v.ezy, v.ezz};
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) {
          // The trace must be saved before the next three lines, which overwrite the values it is
          // summed from.
          const double dsum = t(i, j, k, ib, 1) + t(i, j, k, ib, 5) + t(i, j, k, ib, 9);
          t(i, j, k, ib, 1) = 2.0 * eta(i, j, k, ib, v.exx) * (t(i, j, k, ib, 1) - cx * dsum);
          t(i, j, k, ib, 5) = 2.0 * eta(i, j, k, ib, v.eyy) * (t(i, j, k, ib, 5) - cy * dsum);
          t(i, j, k, ib, 9) = 2.0 * eta(i, j, k, ib, v.ezz) * (t(i, j, k, ib, 9) - cz * dsum);
          for (int comp : {2, 3, 4, 6, 7, 8}) t(i, j, k, ib, comp) *= 2.0 * eta(i, j, k, ib, slot[comp]);
        }
}

// The caller's s doubles as work space, holding the strain rate until edot_to_stress converts it.
void calc_stress_tensor1(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 5> s, const geominfo& g) {
  calc_edot_tensor(u, s, g);
  edot_to_stress(s, eta, g);
}

// The mean is also handed back through the pointer, which may be null.
void print_field_stats(const char* label, FView<const double, 4> a, const geominfo& g, double* mean) {
  double amin, amax;
  const double m = gfield_volmean(a, g, amin, amax);
  if (mean) *mean = m;
  console::form("(a,1p,e9.2,a,e9.2,a,e9.2)", label, amin, " ; mean = ", m, " ; max = ", amax);
}

void calc_stress_edot(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 4> stress,
                      FView<double, 4> edot, const geominfo& g) {
  FArray<double, 5> t(tensor_field_bounds(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  calc_edot_tensor(u, t, g);
  // The strain-rate invariant has to be taken before edot_to_stress, because t holds stress from
  // then on.
  tensor_2nd_invariant(t, edot, g);
  print_field_stats(control.dimensional_units ? "  Strain rate (/s) : min = " : "  Strain rate : min = ", edot, g);
  edot_to_stress(t, eta, g);
  tensor_2nd_invariant(t, stress, g);
  print_field_stats(control.dimensional_units ? "       Stress (Pa) : min = " : "       Stress : min = ", stress, g);
}

void calc_edot(FView<const double, 5> u, FView<double, 4> edot, double& edotmean, const geominfo& g, bool writestats) {
  FArray<double, 5> t(tensor_field_bounds(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  calc_edot_tensor(u, t, g);
  tensor_2nd_invariant(t, edot, g);
  double amin, amax;
  // The mean is computed whether or not writestats is set; the flag controls just the printed
  // line.
  edotmean = gfield_volmean(edot, g, amin, amax);
  if (writestats)
    console::form("(a,1p,e9.2,a,e9.2,a,e9.2)", "   Strain rate: min = ", amin, " ; mean = ", edotmean, " ; max = ", amax);
}

// Stores exx at cell centres as component 1, and exz and the vorticity on the x-z edges as
// components 2 and 3.
void calc_exx_exz_wxz(FView<const double, 5> u, FView<double, 5> e, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  if (!control.twod_xz) ORV_FAIL(collective, "Error: calc_exx_exy_wxy is 2D-XZ ONLY");
  check_u(u, g, "calc_exx_exz_wxz");
  check_layout(e, halo_layout(g, 0, 3), "calc_exx_exz_wxz");
  const bool cyl = control.cylindrical;
  // One formula covers both geometries: with f = 0 and both radii set to 1 the curvature terms
  // drop out. In cylindrical runs f = 0.5 also does the averaging of two neighbours.
  const double f = cyl ? 0.5 : 0.0, dx = g.dx;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k <= nz; ++k) {
      const int kp = std::min(k + 1, nz);
      const double rb = cyl ? g.rad(0, k) : 1.0, rc = cyl ? g.rad(1, k) : 1.0;
      const double hm = g.dz(1, k - 1) + g.dz(0, k);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          const int ip = std::min(i + 1, nx);
          auto vx = [&](int a, int c) { return u(a, j, c, ib, 1); };
          auto vz = [&](int a, int c) { return u(a, j, c, ib, 3); };
          e(i, j, k, ib, 1) = ((vx(ip, k) - vx(i, k)) / dx + f * (vz(i, kp) + vz(i, k))) / rc;
          const double p = (vz(i, k) - vz(i - 1, k)) / dx, q = f * (vx(i, k) + vx(i, k - 1));
          const double o = (vx(i, k) - vx(i, k - 1)) / hm;
          // The sum of the two shear terms gives strain, their difference rotation. For vx = r at
          // radii 1.0 and 1.2 with rb = 1.1 and vz = 0, o is 1 and (p - q) / rb is -1, so exz is 0
          // and the vorticity 1.
          e(i, j, k, ib, 2) = 0.5 * ((p - q) / rb + o);
          e(i, j, k, ib, 3) = 0.5 * (o - (p - q) / rb);
        }
    }
  // Only exx gets this treatment: at i = nx and k = nz its differences were clamped, while the
  // edge values there were computed from real neighbours.
  scalar_sidesbcs(component(e, 1), g, -1.0);
}

}  // namespace orv
