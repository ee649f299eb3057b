#include "rheology/visc_to_coarse.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_transfer.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

struct Sizes {
  int nx, ny, nz, nb;
};

Sizes fine_sizes(FView<const double, 5> ef) { return {ef.ubound(1), ef.ubound(2), ef.ubound(3), ef.ubound(4)}; }

void check_pair(FView<const double, 5> ef, FView<double, 5> ec, const geominfo& gc, const char* routine) {
  const Sizes f = fine_sizes(ef);
  check_layout(ef, visc_field_bounds(f.nx, f.ny, f.nz, f.nb), routine);
  check_layout(ec, visc_field_bounds(gc.nxpn, gc.nypn, gc.nzpn, f.nb), routine);
}

}  // namespace

void visc_to_coarse_iso(FView<const double, 5> ef, FView<const double, 4> rhoc, FView<double, 5> ec,
                        const geominfo& gc) {
  check_pair(ef, ec, gc, "visc_to_coarse_iso");
  const Sizes f = fine_sizes(ef);
  const int nxc = gc.nxpn, nyc = gc.nypn, nzc = gc.nzpn, nb = f.nb;
  const int exx = viscostuff.exx;
  ec.fill(1.0);
  const int xfac = f.nx / nxc, yfac = f.ny / nyc, zfac = f.nz / nzc;
  const bool fs = bcs.free_surface_duretz;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nzc; ++k) {
      const int iz0 = zfac * k, iz1 = iz0 + zfac - 1;
      for (int j = 0; j < nyc; ++j) {
        const int iy0 = yfac * j, iy1 = iy0 + yfac - 1;
        for (int i = 0; i < nxc; ++i) {
          const int ix0 = xfac * i, ix1 = ix0 + xfac - 1;
          const double e[8] = {ef(ix0, iy0, iz0, ib, exx), ef(ix1, iy0, iz0, ib, exx), ef(ix0, iy1, iz0, ib, exx),
                               ef(ix1, iy1, iz0, ib, exx), ef(ix0, iy0, iz1, ib, exx), ef(ix1, iy0, iz1, ib, exx),
                               ef(ix0, iy1, iz1, ib, exx), ef(ix1, iy1, iz1, ib, exx)};
          double sum = 0.0;
          int nnon0 = 0;
          for (double v : e) {
            sum += v;
            if (v != 0.0 && !std::isnan(v)) ++nnon0;
          }
          if (!fs)
            ec(i, j, k, ib, exx) = 0.125 * sum;
          else
            ec(i, j, k, ib, exx) = nnon0 < 5 ? 0.0 : sum / nnon0;
        }
      }
    }
  scalar_sidesbcs(component(ec, exx), gc, -1.0);
  interp_visc(ec, rhoc, gc, true);
}

void visc_to_coarse_tharne(FView<const double, 5> ef, FView<const double, 4> rhoc, FView<double, 5> ec,
                           const geominfo& gc) {
  check_pair(ef, ec, gc, "visc_to_coarse_tharne");
  const Sizes f = fine_sizes(ef);
  const int nxc = gc.nxpn, nyc = gc.nypn, nzc = gc.nzpn, nb = f.nb;
  if (!((f.nx == 2 * nxc || f.nx == 1) && (f.ny == 2 * nyc || f.ny == 1) && f.nz == 2 * nzc)) {
    std::string text = free_line("Error in visc_to_coarse_tharne: Not a factor of 2 :", nxc, nyc, nzc, f.nx, f.ny, f.nz);
    text.pop_back();
    ORV_FAIL(collective, text);
  }
  const viscostuff_t& s = viscostuff;
  ec.fill(1.0);
  auto H = [](double p, double q) { return 2.0 / (1.0 / p + 1.0 / q); };
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nzc; ++k) {
      const double dzk = gc.dz(0, k) + gc.dz(1, k), h = gc.dz(1, k - 1) + gc.dz(0, k);
      const double fl = gc.dz(0, k) / dzk, fu = gc.dz(1, k) / dzk;
      const double wa = gc.dz(0, k) / h, wb = gc.dz(1, k - 1) / h;
      const int kl = 2 * k, ku = 2 * k + 1;
      for (int j = 0; j < nyc; ++j) {
        const int j0 = 2 * j, j1 = 2 * j + 1;
        for (int i = 0; i < nxc; ++i) {
          const int i0 = 2 * i, i1 = 2 * i + 1;
          auto F = [&](int a, int b, int c, int slot) { return ef(a, b, c, ib, slot); };
          // normal slots
          const double sl = F(i0, j0, kl, s.exx) + F(i1, j0, kl, s.exx) + F(i0, j1, kl, s.exx) + F(i1, j1, kl, s.exx);
          const double su = F(i0, j0, ku, s.exx) + F(i1, j0, ku, s.exx) + F(i0, j1, ku, s.exx) + F(i1, j1, ku, s.exx);
          const double a = (fl * sl + fu * su) / 4.0;
          if (!s.aniso_visc_normal) {
            ec(i, j, k, ib, s.exx) = a;
            ec(i, j, k, ib, s.eyy) = a;
            ec(i, j, k, ib, s.ezz) = a;
          } else {
            auto xl = [&](int kk) {
              return H(F(i0, j0, kk, s.exx), F(i1, j0, kk, s.exx)) + H(F(i0, j1, kk, s.exx), F(i1, j1, kk, s.exx));
            };
            auto yl = [&](int kk) {
              return H(F(i0, j0, kk, s.eyy), F(i0, j1, kk, s.eyy)) + H(F(i1, j0, kk, s.eyy), F(i1, j1, kk, s.eyy));
            };
            const double X = 0.5 * (fl * xl(kl) + fu * xl(ku));
            const double Y = 0.5 * (fl * yl(kl) + fu * yl(ku));
            double Z = 0.0;
            for (int ii : {i0, i1})
              for (int jj : {j0, j1}) Z += 1.0 / (fl / F(ii, jj, kl, s.ezz) + fu / F(ii, jj, ku, s.ezz));
            Z *= 0.25;
            ec(i, j, k, ib, s.exx) = std::sqrt(X * a);
            ec(i, j, k, ib, s.eyy) = std::sqrt(Y * a);
            ec(i, j, k, ib, s.ezz) = std::sqrt(Z * a);
          }
          auto root4 = [](double v) { return std::sqrt(std::sqrt(v)); };
          // shear slots: fourth root of n+ m^2 n-, m on the coarse edge,
          // n+ and n- one fine cell to either side along the derivative
          {
            auto sxz = [&](int kk) { return F(i0, j0, kk, s.exz) + F(i0, j1, kk, s.exz); };
            const double m = sxz(kl) / 2.0;
            ec(i, j, k, ib, s.exz) = root4(wa * sxz(ku) * m * m * wb * sxz(kl - 1));
          }
          {
            auto syz = [&](int kk) { return F(i0, j0, kk, s.eyz) + F(i1, j0, kk, s.eyz); };
            const double m = syz(kl) / 2.0;
            ec(i, j, k, ib, s.eyz) = root4(wa * syz(ku) * m * m * wb * syz(kl - 1));
          }
          {
            auto t = [&](int jj) { return fl * F(i0, jj, kl, s.exy) + fu * F(i0, jj, ku, s.exy); };
            const double m = t(j0);
            ec(i, j, k, ib, s.exy) = root4(t(j0 + 1) * m * m * t(j0 - 1));
          }
          {
            auto t = [&](int ii) { return fl * F(ii, j0, kl, s.eyx) + fu * F(ii, j0, ku, s.eyx); };
            const double m = t(i0);
            ec(i, j, k, ib, s.eyx) = root4(t(i0 + 1) * m * m * t(i0 - 1));
          }
          {
            auto q = [&](int ii) { return (F(ii, j0, kl, s.ezx) + F(ii, j1, kl, s.ezx)) / 2.0; };
            const double m = q(i0);
            ec(i, j, k, ib, s.ezx) = root4(q(i0 + 1) * m * m * q(i0 - 1));
          }
          {
            auto q = [&](int jj) { return (F(i0, jj, kl, s.ezy) + F(i1, jj, kl, s.ezy)) / 2.0; };
            const double m = q(j0);
            ec(i, j, k, ib, s.ezy) = root4(q(j0 + 1) * m * m * q(j0 - 1));
          }
        }
      }
    }
  // The means reach the interior only; the diagonals also read the first
  // layer beyond it on both sides. Every restricted slot gets its ghost
  // values from the neighbouring processes and zero-gradient values at
  // outer walls, so no placeholder enters the operator.
  const int restricted[] = {s.exx, s.eyy, s.ezz, s.exy, s.eyx, s.exz, s.ezx, s.eyz, s.ezy};
  bool done[16] = {};
  for (int slot : restricted) {
    if (done[slot]) continue;
    done[slot] = true;
    scalar_sidesbcs(component(ec, slot), gc, -1.0);
  }
  interp_visc(ec, rhoc, gc, false);
}

void refresh_shear_ghosts(FView<double, 5> ef, const geominfo& gf) {
  const viscostuff_t& s = viscostuff;
  check_layout(ef, visc_field_bounds(gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn), "refresh_shear_ghosts");
  const int shear[] = {s.exy, s.eyx, s.exz, s.ezx, s.eyz, s.ezy};
  bool done[16] = {};
  for (int slot : shear) {
    if (done[slot]) continue;
    done[slot] = true;
    scalar_sidesbcs(component(ef, slot), gf, -1.0);
  }
}

void visc_to_coarse_nnsame(FView<double, 5> ef, const geominfo& gf, FView<const double, 4> rhoc,
                           FView<double, 5> ec, const geominfo& gc) {
  if (viscostuff.aniso_visc_shear) {
    // The restriction reads the shear slots one fine cell beyond the walls
    // and the process sides, which it fills in a copy: the fine field's own
    // values at the plus walls are edge viscosities of its operator (the
    // ghost rule would overwrite them with those of the edges inside).
    FArray<double, 5> e(visc_field_bounds(gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn));
    std::copy(ef.data(), ef.data() + ef.size(), e.data());
    refresh_shear_ghosts(e.view(), gf);
    visc_to_coarse_tharne(e.view(), rhoc, ec, gc);
  } else {
    visc_to_coarse_iso(ef, rhoc, ec, gc);
  }
}

void visc_to_coarse(FView<double, 5> ef, const geominfo& gf0, const geominfo& gf1, FView<const double, 4> rhoc,
                    FView<double, 5> ec, const geominfo& gc) {
  if (gc.nnodes == gf0.nnodes) {
    visc_to_coarse_nnsame(ef, gf0, rhoc, ec, gc);
    return;
  }
  check_layout(ef, visc_field_bounds(gf0.nxpn, gf0.nypn, gf0.nzpn, gf0.nbpn), "visc_to_coarse");
  FArray<double, 5> etmp(visc_field_bounds(gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn));
  if (viscostuff.aniso_visc_shear) {
    // As above: the ghosts are filled in a copy, the fine field stays as built.
    FArray<double, 5> e(visc_field_bounds(gf0.nxpn, gf0.nypn, gf0.nzpn, gf0.nbpn));
    std::copy(ef.data(), ef.data() + ef.size(), e.data());
    refresh_shear_ghosts(e.view(), gf0);
    field_to_fewer_cpus(e.view(), 0, gf0, etmp, gf1);
  } else {
    field_to_fewer_cpus(ef, 0, gf0, etmp, gf1);
  }
  if (viscostuff.aniso_visc_shear)
    visc_to_coarse_tharne(etmp, rhoc, ec, gc);
  else
    visc_to_coarse_iso(etmp, rhoc, ec, gc);
}

}  // namespace orv
