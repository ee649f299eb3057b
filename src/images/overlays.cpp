#include "images/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "parallel/message.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

// Arrow vectors are limited to this many pixels per component (keeping
// their direction), so that a speed range near zero cannot make the
// segment loops or the rounding run away.
constexpr double max_vector = 1.0e6;

int round_half_away(double x) { return static_cast<int>(std::lround(x)); }

// The velocity component at the centre of cell i: the mean of its faces i and i+1.
double centred(double lower_face, double upper_face) { return 0.5 * (lower_face + upper_face); }

}  // namespace

void draw_line(const PixWindow& w, int ix0, int iz0, int ix1, int iz1, std::uint8_t icol) {
  const long dx = static_cast<long>(ix1) - ix0, dz = static_cast<long>(iz1) - iz0;
  if (dx == 0 && dz == 0) {
    w.set(ix0, iz0, icol);
    return;
  }
  // Only the stepped coordinates that can fall inside the window are visited.
  if (std::labs(dx) > std::labs(dz)) {
    const int lo = std::max(std::min(ix0, ix1), 0), hi = std::min(std::max(ix0, ix1), w.nhp - 1);
    for (int c = lo; c <= hi; ++c)
      w.set(c, iz0 + round_half_away(static_cast<double>(dz) / dx * (c - ix0)), icol);
  } else {
    const int lo = std::max(std::min(iz0, iz1), 0), hi = std::min(std::max(iz0, iz1), w.nvp - 1);
    for (int r = lo; r <= hi; ++r)
      w.set(ix0 + round_half_away(static_cast<double>(dx) / dz * (r - iz0)), r, icol);
  }
}

void arrow(const PixWindow& w, int ix0, int iz0, double adx, double adz, std::uint8_t icol) {
  if (!std::isfinite(adx) || !std::isfinite(adz)) return;
  const double big = std::max(std::fabs(adx), std::fabs(adz));
  if (big > max_vector) {
    adx *= max_vector / big;
    adz *= max_vector / big;
  }
  constexpr double s2 = 0.35355339059327373;  // sqrt(2)/4
  const int hx = ix0 + round_half_away(adx / 2), hz = iz0 + round_half_away(adz / 2);
  draw_line(w, hx - round_half_away(adx), hz - round_half_away(adz), hx, hz, icol);
  const int hdx = round_half_away((adx + adz) * s2), hdz = round_half_away((adz - adx) * s2);
  draw_line(w, std::max(hx - hdx, 0), std::max(hz - hdz, 0), hx, hz, icol);
  draw_line(w, hx + hdz, std::max(hz - hdx, 0), hx, hz, icol);
}

void gvec_minmax(FView<const double, 5> v, double& vmin, double& vmax) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double vx = v(ix, iy, iz, ib, 1) + v(ix + 1, iy, iz, ib, 1);
          const double vy = v(ix, iy, iz, ib, 2) + v(ix, iy + 1, iz, ib, 2);
          const double vz = v(ix, iy, iz, ib, 3) + v(ix, iy, iz + 1, ib, 3);
          const double vsq = (vx * vx + vy * vy + vz * vz) / 4;
          lo = std::min(lo, vsq);
          hi = std::max(hi, vsq);
        }
  grlow(&lo, 1, g);
  grhigh(&hi, 1, g);
  vmin = std::sqrt(lo);
  vmax = std::sqrt(hi);
}

void vertical_section_overlay(const VerticalPlane& p, const PixWindow& w, bool dots, bool arrows, double vmax,
                              FView<const double, 2> zc, bool round_column) {
  const double nhp = w.nhp, nvp = w.nvp;
  if (dots && !arrows) {
    for (int iz = 0; iz < p.nz; ++iz)
      for (int ix = 0; ix < p.nh; ++ix)
        w.set(static_cast<int>(std::floor((p.i0 + ix + 0.5) * nhp / p.ntot)),
              round_half_away((1 - zc(1, iz)) * nvp), overlay_colour);
  }
  if (!arrows || !p.has_velocity()) return;
  const double s = nvp / (grid.nztot * vmax);
  for (int iz = 0; iz < p.nz; ++iz)
    for (int ix = 0; ix < p.nh; ++ix) {
      const double vh = centred(p.vh(ix, iz), p.vh(ix + 1, iz));
      const double vz = centred(p.vz(ix, iz), p.vz(ix, iz + 1));
      const double col = (p.i0 + ix + 0.5) * nhp / p.ntot;
      arrow(w, round_column ? round_half_away(col) : static_cast<int>(col), static_cast<int>((1 - zc(1, iz)) * nvp),
            vh * s, -vz * s, overlay_colour);
    }
}

void horizontal_section_overlay(FView<const double, 5> v, int iz, int nx, int ny, const PixWindow& w, bool dots,
                                bool arrows, double vmax) {
  const geominfo& g = grid.gl;
  const double nhp = w.nhp, nvp = w.nvp;
  if (dots && !arrows) {
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix)
        w.set(static_cast<int>(std::floor((g.ix0 + ix + 0.5) * nhp / grid.nxtot)),
              static_cast<int>(std::floor((g.iy0 + iy + 0.5) * nvp / grid.nytot)), overlay_colour);
  }
  if (!arrows) return;
  const double s = nvp / (grid.nytot * vmax);
  for (int iy = 0; iy < ny; ++iy)
    for (int ix = 0; ix < nx; ++ix) {
      const double vx = centred(v(ix, iy, iz, 1, 1), v(ix + 1, iy, iz, 1, 1));
      const double vy = centred(v(ix, iy, iz, 1, 2), v(ix, iy + 1, iz, 1, 2));
      arrow(w, round_half_away((g.ix0 + ix + 0.5) * nhp / grid.nxtot),
            round_half_away(nvp - 1 - (g.iy0 + iy + 0.5) * nvp / grid.nytot), vx * s, -vy * s, overlay_colour);
    }
}

void annulus_overlay(const VerticalPlane& p, const PixWindow& w, bool dots, bool arrows, double vmax,
                     FView<const double, 2> zc, double dangle, double j, double z0) {
  const double dphi = dangle / p.ntot;
  const int half = w.nhp / 2;
  auto column = [&](double r, double phi) { return static_cast<int>(r * std::sin(phi) + half); };
  auto row = [&](double r, double phi) { return static_cast<int>(w.nvp - (r * std::cos(phi) - z0 * j)); };
  if (dots && !arrows) {
    for (int iz = 0; iz < p.nz; ++iz)
      for (int it = 0; it < p.nh; ++it) {
        const double phi = (p.i0 + it + 0.5) * dphi - dangle / 2;
        const double r = (grid.r_cmb + zc(1, iz)) * j;
        w.set(column(r, phi), row(r, phi), overlay_colour);
      }
  }
  if (!arrows || !p.has_velocity()) return;
  const int mid = p.nz / 2;
  const double s = (zc(0, mid) - zc(0, mid - 1)) * j / vmax;
  for (int iz = 0; iz < p.nz; ++iz)
    for (int it = 0; it < p.nh; ++it) {
      const double phi = (p.i0 + it + 0.5) * dphi - dangle / 2;
      const double r = (grid.r_cmb + zc(1, iz)) * j;
      const double vt = centred(p.vh(it, iz), p.vh(it + 1, iz));
      const double vr = centred(p.vz(it, iz), p.vz(it, iz + 1));
      const double c = std::cos(phi), sn = std::sin(phi);
      arrow(w, column(r, phi), row(r, phi), s * (c * vt + sn * vr), -s * (c * vr - sn * vt), overlay_colour);
    }
}

}  // namespace orv
