/*
 * Reshapes the magma share of the face conductivities and derives from it the heat conducted along
 * the wet adiabat. The shares sit in components 4 to 6 of tcond and are already counted in the
 * totals 1 to 3, so code that changes a share shifts its total by the same difference. One
 * function rewrites shares face by face from local gradients; another caps the z-face shares
 * column by column and averages them onto the side faces. A third only reads component 6, so its
 * source term and wall maps go stale if that share changes afterwards.
 */
#include "energy/magma_conductivity.hpp"

#include <algorithm>
#include <cmath>

#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/radiative_surface.hpp"
#include "material/conductivity.hpp"
#include "melting/wet_adiabat.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/refstat.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"

namespace orv {
namespace {

// Gradient scale of the "Tgradient" rule for mean melt fraction fm: 1e5 K/m
// for solid rock down to 1e-5 K/m for fully molten rock.
double gradient_scale(double fm) {
  // The exponent grows with the melt's conductivity relative to magma_tcond_max, so a falls from 1
  // towards 1e-20. A ratio of 0.25 gives a = 1e-5 and a scale of 1 K/m; from a ratio of 0.5 on,
  // 1e10 * a is at most 1 and the scale stays at its floor.
  const double a = std::pow(1e-20, tcond_magma(fm) / meltstuff.magma_tcond_max);
  return 1e10 * a > 1 ? 1e-5 * (1e10 * a) : 1e-5;
}

// The wet adiabat's gradient on every horizontal face, in a work field.
FArray<double, 4> wet_adiabat(const FView<const double, 4>& t, const FView<const double, 5>& c,
                              const FView<const double, 5>& f, int nx, int ny, int nz, int nb) {
  FArray<double, 4> dta_dz(scalar_layout(grid.gl));
  dt_dz_wet_adiabat(t, c, f, dta_dz, nx, ny, nz, nb);
  return dta_dz;
}

}  // namespace

void calc_fluxbased_tcond_magma(const FView<const double, 4>& t, const FView<const double, 5>& c,
                                const FView<const double, 5>& f, const FView<const double, 4>& rho,
                                const FView<const double, 4>& cp, const FView<const double, 4>& expan,
                                const FView<double, 5>& tcond, int nx, int ny, int nz, int nb) {
  if (!meltstuff.magma_effective_tcond)
    ORV_FAIL(collective, "ERROR: calc_fluxbased_Tcond_magma should not be called unless magma_effective_tcond=.true.");
  if (!control.dimensional_units) ORV_FAIL(collective, "ERROR: calc_fluxbased_Tcond_magma only works with dimensional_units");
  const geominfo& gl = grid.gl;
  const double kmax = meltstuff.magma_tcond_max;
  std::string mode = meltstuff.magma_tcond_mode;
  // Trailing blanks would defeat the comparisons below. For a name made only of blanks, npos + 1
  // wraps to 0 and the whole string is erased, which then ends in the unrecognised-mode stop.
  mode.erase(mode.find_last_not_of(' ') + 1);
  const bool tgradient = mode == "Tgradient";
  const FArray<double, 4> dta_dz = wet_adiabat(t, c, f, nx, ny, nz, nb);
  double lo[3] = {1e20, 1e20, 1e20}, hi[3] = {0, 0, 0};
  auto extremes = [&](int d, double share) {
    lo[d] = std::min(lo[d], share);
    hi[d] = std::max(hi[d], share);
  };
  // Mean rock melt fraction of the face between two cells.
  auto face_melt = [&](int ix, int iy, int iz, int jx, int jy, int jz, int ib) {
    double s = 0;
    for (int m = 1; m <= meltstuff.nmeltfieldsrock; ++m) s += f(ix, iy, iz, ib, m) + f(jx, jy, jz, ib, m);
    return s / 2;
  };
  // A horizontal face's share from the temperature step across it,
  // capped at kmax times the non-magma part.
  auto horizontal = [&](int d, int ix, int iy, int iz, int ib, int jx, int jy, double width) {
    double& k = tcond(ix, iy, iz, ib, d);
    double& km = tcond(ix, iy, iz, ib, d + 3);
    if (tgradient) {
      const double scale = gradient_scale(face_melt(ix, iy, iz, jx, jy, iz, ib));
      const double cap = kmax * (k - km);
      // Conductivity times gradient is a flux, and dividing by the gradient scale turns it back
      // into a conductivity: k = 4, a step of 10 K over 1000 m and a scale of 0.01 K/m give 4. No
      // adiabat is subtracted, because its gradient is vertical.
      double w = std::abs(k * (t(ix, iy, iz, ib) - t(jx, jy, iz, ib))) / (width * scale);
      if (std::isnan(w) || w > cap) w = cap;
      // The total must be updated while km still holds the old share; storing km first would lose
      // the non-magma part.
      k = w + (k - km);
      km = w;
    }
    // In the other modes the horizontal share is unchanged but still counts in the printed
    // extremes.
    extremes(d - 1, km);
  };
  const double nu = meltstuff.eta_magma_dimensional / refstat.density0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz) {
      // On a sphere dx and dy are angles, so the radius of the layer's cell centres turns them
      // into lengths.
      const double widen = control.spherical ? gl.rad(1, iz) : 1.0;
      for (int iy = -1; iy <= ny - 1; ++iy)
        for (int ix = gl.yy_ixmin(iy) - 1; ix <= gl.yy_ixmax(iy); ++ix) {
          // The loops start in the ghost layer at index -1, whose low neighbour would lie at -2,
          // outside the fields; hence the tests on ix, iy and iz.
          if (ix >= 0) horizontal(1, ix, iy, iz, ib, ix - 1, iy, gl.dx * widen);
          if (iy >= 0) horizontal(2, ix, iy, iz, ib, ix, iy - 1, gl.dy * widen);
          // The z-face on the top wall keeps the share it came with.
          if (iz < 0 || (iz == nz && gl.top)) continue;
          double& k3 = tcond(ix, iy, iz, ib, 3);
          double& k6 = tcond(ix, iy, iz, ib, 6);
          const double old = k6;
          const double dtdz =
              (t(ix, iy, iz, ib) - t(ix, iy, iz - 1, ib)) / (gl.dz(0, iz) + gl.dz(1, iz)) - dta_dz(ix, iy, iz, ib);
          // Positive only where temperature falls upwards faster than the wet adiabat; a stable
          // layer gives exactly 0, which the "step" test relies on.
          const double dtdd_sa = dtdz <= 0 ? -dtdz : 0.0;
          // The mixing length is the distance to the nearer horizontal wall: 2000 km up in a
          // domain 2900 km deep it is 900 km.
          const double l = std::min(gl.z(0, iz), grid.domain_depth - gl.z(0, iz));
          const double l4 = std::pow(l, 4);
          const double rcp = rho(ix, iy, iz, ib) * cp(ix, iy, iz, ib), alpha = expan(ix, iy, iz, ib);
          double share = old;
          if (mode == "constant") {
          } else if (mode == "step") {
            if (dtdd_sa == 0) share = 0;
          } else if (mode == "Tgradient") {
            share = std::min(kmax, old * dtdd_sa / gradient_scale(face_melt(ix, iy, iz, ix, iy, iz - 1, ib)));
          } else if (mode == "viscous") {
            // std::min returns its first argument when the second is NaN, so an undefined estimate
            // becomes kmax.
            share = std::min(kmax, rcp * alpha * refstat.grav0 * l4 * dtdd_sa / (18 * nu));
          } else if (mode == "inviscid") {
            // Below the cap a fourfold excess gradient doubles this share, while it quadruples the
            // viscous one.
            share = std::min(kmax, rcp * std::sqrt(l4 * alpha * refstat.grav0 * dtdd_sa / 16));
          } else {
            ORV_FAIL(collective, "ERROR in calc_fluxbased_tcond_magma: unrecognised magma_tcond_mode");
          }
          if (std::isnan(share)) share = kmax;
          k6 = share;
          // Swaps the share inside the total: k3 = 1004 with an old share of 1000 and a new one of
          // 200 becomes 204.
          k3 = share + (k3 - old);
          extremes(2, k6);
        }
    }
  grlow(lo, 3, gl);
  grhigh(hi, 3, gl);
  console::line("tcond_magma_X: min & max = ", lo[0], hi[0]);
  console::line("tcond_magma_Y: min & max = ", lo[1], hi[1]);
  console::line("tcond_magma_Z: min & max = ", lo[2], hi[2]);
}

void calc_dtadz_divkdtadz(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
                          const FView<const double, 5>& tcond, int nx, int ny, int nz, int nb,
                          const FView<double, 4>& div_kdta_dz, WallValues& w) {
  if (!meltstuff.magma_effective_tcond)
    ORV_FAIL(collective, "ERROR: calc_dTadz_divKdTadz should not be called unless magma_effective_tcond=.true.");
  const geominfo& gl = grid.gl;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) div_kdta_dz(ix, iy, iz, ib) = 0;
  const FArray<double, 4> dta_dz = wet_adiabat(t, c, f, nx, ny, nz, nb);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      double wp = 1, wm = 1;
      if (control.spherical) {
        // Ratio of face area to the area at the cell centre, so that the flux difference is a
        // spherical divergence: a face radius 1.1 times the centre's weighs 1.21.
        wp = std::pow(gl.rad(0, iz + 1) / gl.rad(1, iz), 2);
        wm = std::pow(gl.rad(0, iz) / gl.rad(1, iz), 2);
      }
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix)
          div_kdta_dz(ix, iy, iz, ib) =
              (tcond(ix, iy, iz + 1, ib, 6) * wp * dta_dz(ix, iy, iz + 1, ib) -
               tcond(ix, iy, iz, ib, 6) * wm * dta_dz(ix, iy, iz, ib)) /
              (gl.dz(0, iz) + gl.dz(1, iz));
    }
  // Cleared first, so a process that holds no bottom or top wall keeps zeros there.
  w.km_dta_dr_cmb.fill(0.0);
  w.km_dta_dr_surf.fill(0.0);
  double mean = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
        if (gl.bot) {
          w.km_dta_dr_cmb(ix, iy, ib) = dta_dz(ix, iy, 0, ib) * tcond(ix, iy, 0, ib, 6);
          mean += w.km_dta_dr_cmb(ix, iy, ib) * gl.darea(ix, iy);
        }
        if (gl.top) w.km_dta_dr_surf(ix, iy, ib) = dta_dz(ix, iy, nz, ib) * tcond(ix, iy, nz, ib, 6);
      }
  // Every process joins the sum, those without the bottom wall adding 0.
  grsum(&mean, 1, gl);
  w.km_dta_dr_cmb_mean = mean / grid.garea;
}

void limit_interior_tcond_magma(const FView<double, 5>& tcond, int nx, int ny, int nz, int nb, const WallValues& w) {
  if (grid.gl.nnz > 1) ORV_FAIL(collective, "limit_interior_tcond_magma not parallelised for >1 core vertically");
  if (nb > 1) ORV_FAIL(collective, "limit_interior_tcond_magma only does single block");
  const double kint = std::min(meltstuff.magma_tcond_max, 1e8);
  const double sigma = stefan_boltzmann;
  FArray<double, 1> hm(Range{0, nz});
  // Ghost columns are limited too, because the averaging below reads the neighbours at ix - 1 and
  // iy - 1.
  for (int iy = -1; iy <= ny; ++iy)
    for (int ix = -1; ix <= nx; ++ix) {
      // Harmonic mean of the shares of the z-faces above each cell.
      hm(nz) = 0;
      // Sums 1/share downwards from the top wall, then divides the number of faces by it: shares
      // of 100 and 300 above a cell give 150. The means are complete before any share is limited,
      // so one cut does not influence the next.
      for (int iz = nz - 1; iz >= 0; --iz) hm(iz) = hm(iz + 1) + 1 / tcond(ix, iy, iz + 1, 1, 6);
      for (int iz = 0; iz < nz; ++iz) hm(iz) = (nz - iz) / hm(iz);
      const double ts = w.tsurf(ix, iy, 1);
      const double fsurf = sigma / bcs.atmosphere_heatloss_factor * (std::pow(ts, 4) - std::pow(bcs.tsurf_eqm, 4));
      // A surface colder than tsurf_eqm makes fsurf negative, and the cap falls back to kint. The
      // cap is thus never below kint.
      const double cap = std::max(fsurf * grid.domain_depth / 30, kint);
      for (int iz = 0; iz < nz; ++iz) {
        double& k6 = tcond(ix, iy, iz, 1, 6);
        if (!(hm(iz) < k6)) continue;
        // With kint = 1e8, a mean of 3e8 and a cap of 2e8, a share of 1e9 drops to 2e8. The min
        // that follows ensures that a share is never raised.
        const double limit = std::min(std::max(hm(iz), kint), cap);
        const double share = std::min(k6, limit);
        tcond(ix, iy, iz, 1, 3) += share - k6;
        k6 = share;
      }
    }
  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy <= ny; ++iy)
      for (int ix = 0; ix <= nx; ++ix) {
        auto k6 = [&](int i, int j, int k) { return tcond(i, j, k, 1, 6); };
        if (!control.twod_yz) {
          // Averages the z-faces below and above the two cells that meet at this x-face, so
          // component 6 must already be limited in all columns.
          const double share = (k6(ix - 1, iy, iz) + k6(ix, iy, iz) + k6(ix - 1, iy, iz + 1) + k6(ix, iy, iz + 1)) / 4;
          tcond(ix, iy, iz, 1, 1) += share - tcond(ix, iy, iz, 1, 4);
          tcond(ix, iy, iz, 1, 4) = share;
        }
        if (!control.twod_xz) {
          const double share = (k6(ix, iy - 1, iz) + k6(ix, iy, iz) + k6(ix, iy - 1, iz + 1) + k6(ix, iy, iz + 1)) / 4;
          tcond(ix, iy, iz, 1, 2) += share - tcond(ix, iy, iz, 1, 5);
          tcond(ix, iy, iz, 1, 5) = share;
        }
      }
}

}  // namespace orv
