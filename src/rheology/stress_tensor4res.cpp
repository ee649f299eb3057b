#include "rheology/stress_tensor4res.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/halo_exchange.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv {

void anelastic_divergence(FView<const double, 5> u, FView<const double, 4> rho, FView<double, 4> divv,
                          const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const double d1x = 1.0 / g.dx, d1y = 1.0 / g.dy;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k) {
      const double dzk = g.dz(0, k) + g.dz(1, k);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const double r = rho(i, j, k, ib);
          const double rxm = r - rho(i - 1, j, k, ib), rxp = rho(i + 1, j, k, ib) - r;
          const double rym = r - rho(i, j - 1, k, ib), ryp = rho(i, j + 1, k, ib) - r;
          const double rzm = r - rho(i, j, k - 1, ib), rzp = rho(i, j, k + 1, ib) - r;
          if (!control.spherical) {
            divv(i, j, k, ib) = -0.5 / r *
                                (d1x * (rxp * u(i + 1, j, k, ib, 1) + rxm * u(i, j, k, ib, 1)) +
                                 d1y * (rym * u(i, j, k, ib, 2) + ryp * u(i, j + 1, k, ib, 2)) +
                                 (rzm * u(i, j, k, ib, 3) + rzp * u(i, j, k + 1, ib, 3)) / dzk);
          } else {
            const double rc = g.rad(1, k), sc = g.sinth(1, i);
            divv(i, j, k, ib) =
                -0.5 / r *
                (d1x / (rc * sc) *
                     (rxp * g.sinth(0, i + 1) * u(i + 1, j, k, ib, 1) + rxm * g.sinth(0, i) * u(i, j, k, ib, 1)) +
                 d1y / (rc * sc) * (rym * u(i, j, k, ib, 2) + ryp * u(i, j + 1, k, ib, 2)) +
                 (rzm * g.rad(0, k) / rc * u(i, j, k, ib, 3) + rzp * g.rad(0, k + 1) / rc * u(i, j, k + 1, ib, 3)) /
                     dzk);
          }
        }
    }
  exchange_sides_scalar(divv, g);
}

void calc_stress_tensor4res(FView<const double, 5> u, FView<const double, 4> rho, FView<const double, 5> eta,
                            FView<double, 5> s, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(u, vp_layout(nx, ny, nz, nb), "calc_stress_tensor4res");
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "calc_stress_tensor4res");
  check_layout(s, tensor_field_bounds(nx, ny, nz, nb), "calc_stress_tensor4res");
  if (control.cylindrical && !control.twod_xz) ORV_FAIL(collective, "calc_edot - cylindrical must be 2D");

  FArray<double, 4> divv(scalar_layout(nx, ny, nz, nb));  // zero: incompressible, and at outer walls
  if (control.compressible) {
    if (control.cylindrical) ORV_FAIL(collective, "calc_stress_tensor: cylindrical not implemented");
    check_layout(rho, scalar_layout(nx, ny, nz, nb), "calc_stress_tensor4res");
    anelastic_divergence(u, rho, divv.view(), g);
  }
  double astc, aspc, asrc, adtc, adpc, adrc;
  anti_squeeze_vr_coeffs(astc, aspc, asrc);
  anti_squeeze_divv_coeffs(adtc, adpc, adrc);
  const viscostuff_t& v = viscostuff;
  const bool aniso = v.aniso_visc_shear;
  const double d1x = 1.0 / g.dx, d1y = 1.0 / g.dy;

  for (int ib = 1; ib <= nb; ++ib) {
    auto vx = [&](int i, int j, int k) { return u(i, j, k, ib, 1); };
    auto vy = [&](int i, int j, int k) { return u(i, j, k, ib, 2); };
    auto vz = [&](int i, int j, int k) { return u(i, j, k, ib, 3); };
    if (control.spherical) {
      for (int k = -1; k <= nz - 1; ++k) {
        const double orc = 1.0 / g.rad(1, k), dzk = g.dz(0, k) + g.dz(1, k);
        for (int j = -1; j <= ny; ++j)
          for (int i = -1; i <= nx; ++i) {
            const double vr_orc = 0.5 * (vz(i, j, k) + vz(i, j, k + 1)) * orc;
            const double d = divv(i, j, k, ib);
            s(i, j, k, ib, 1) = 2.0 * eta(i, j, k, ib, v.ett) *
                                (d1x * orc * (vx(i + 1, j, k) - vx(i, j, k)) + astc * vr_orc - adtc * d);
            s(i, j, k, ib, 5) = 2.0 * eta(i, j, k, ib, v.epp) *
                                (d1y * orc / g.sinth(1, i) * (vy(i, j + 1, k) - vy(i, j, k)) + aspc * vr_orc +
                                 0.5 * orc * g.coth(1, i) * (vx(i, j, k) + vx(i + 1, j, k)) - adpc * d);
            s(i, j, k, ib, 9) =
                2.0 * eta(i, j, k, ib, v.err) * ((vz(i, j, k + 1) - vz(i, j, k)) / dzk + asrc * vr_orc - adrc * d);
          }
      }
      for (int k = 0; k <= nz; ++k) {
        const double rw = g.rad(0, k), rc = g.rad(1, k), rcm = g.rad(1, k - 1);
        const double h = g.dz(1, k - 1) + g.dz(0, k);
        for (int j = 0; j <= ny; ++j)
          for (int i = 0; i <= nx; ++i) {
            const double sw = g.sinth(0, i), sc = g.sinth(1, i), scm = g.sinth(1, i - 1);
            const double e_tp = (1.0 / rc) * (d1x * sw * (vy(i, j, k) / sc - vy(i - 1, j, k) / scm) +
                                              d1y * (vx(i, j, k) - vx(i, j - 1, k)) / sw);
            const double e_tr =
                (rw / rc * vx(i, j, k) - rw / rcm * vx(i, j, k - 1)) / h + d1x * (vz(i, j, k) - vz(i - 1, j, k)) / rw;
            const double e_pr = (rw / rc * vy(i, j, k) - rw / rcm * vy(i, j, k - 1)) / h +
                                d1y * (vz(i, j, k) - vz(i, j - 1, k)) / (rw * sc);
            s(i, j, k, ib, 2) = eta(i, j, k, ib, v.etp) * e_tp;
            s(i, j, k, ib, 3) = eta(i, j, k, ib, v.etr) * e_tr;
            s(i, j, k, ib, 6) = eta(i, j, k, ib, v.epr) * e_pr;
            if (aniso) {
              s(i, j, k, ib, 4) = eta(i, j, k, ib, v.ept) * e_tp;
              s(i, j, k, ib, 7) = eta(i, j, k, ib, v.ert) * e_tr;
              s(i, j, k, ib, 8) = eta(i, j, k, ib, v.erp) * e_pr;
            }
          }
      }
      continue;
    }
    for (int k = -1; k <= nz; ++k) {
      const int km = std::max(k - 1, -1), kp = std::min(k + 1, nz);
      const double d1zc = 1.0 / (g.dz(0, k) + g.dz(1, k)), d1zm = 1.0 / (g.dz(0, k) + g.dz(1, km));
      for (int j = -1; j <= ny; ++j) {
        const int jm = std::max(j - 1, -1);
        for (int i = -1; i <= nx; ++i) {
          const int im = std::max(i - 1, -1);
          const double d = divv(i, j, k, ib);
          s(i, j, k, ib, 1) = 2.0 * eta(i, j, k, ib, v.exx) * ((vx(i + 1, j, k) - vx(i, j, k)) * d1x - adtc * d);
          s(i, j, k, ib, 5) = 2.0 * eta(i, j, k, ib, v.eyy) * ((vy(i, j + 1, k) - vy(i, j, k)) * d1y - adpc * d);
          s(i, j, k, ib, 9) = 2.0 * eta(i, j, k, ib, v.ezz) * ((vz(i, j, kp) - vz(i, j, k)) * d1zc - adrc * d);
          const double e_xy = (vx(i, j, k) - vx(i, jm, k)) * d1y + (vy(i, j, k) - vy(im, j, k)) * d1x;
          const double e_xz = (vx(i, j, k) - vx(i, j, km)) * d1zm + (vz(i, j, k) - vz(im, j, k)) * d1x;
          const double e_yz = (vy(i, j, k) - vy(i, j, km)) * d1zm + (vz(i, j, k) - vz(i, jm, k)) * d1y;
          s(i, j, k, ib, 2) = eta(i, j, k, ib, v.exy) * e_xy;
          s(i, j, k, ib, 3) = eta(i, j, k, ib, v.exz) * e_xz;
          s(i, j, k, ib, 6) = eta(i, j, k, ib, v.eyz) * e_yz;
          if (aniso) {
            s(i, j, k, ib, 4) = eta(i, j, k, ib, v.eyx) * e_xy;
            s(i, j, k, ib, 7) = eta(i, j, k, ib, v.ezx) * e_xz;
            s(i, j, k, ib, 8) = eta(i, j, k, ib, v.ezy) * e_yz;
          }
        }
      }
    }
  }
}

}  // namespace orv
