#include "images/overlays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "parallel/message.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

// Arrow vectors are limited to this many pixels per component (keeping
// their direction), so that a speed range near zero cannot make the
// segment loops or the rounding run away.
constexpr double max_vector = 1.0e6;

int round_half_away(double x) { return static_cast<int>(std::lround(x)); }

// A pixel coordinate truncated towards zero; a value far outside any
// window (or NaN) gives -1, which is never drawn.
int truncated(double x) { return (x > -1.0e9 && x < 1.0e9) ? static_cast<int>(x) : -1; }

// i modulo n in 0..n-1 for any sign of i.
int wrapped(long i, int n) { return static_cast<int>(((i % n) + n) % n); }

// Limits a pixel vector to max_vector per component, keeping its
// direction; false when it is not finite (nothing can be drawn).
bool limit_vector(double& adx, double& adz) {
  if (!std::isfinite(adx) || !std::isfinite(adz)) return false;
  const double big = std::max(std::fabs(adx), std::fabs(adz));
  if (big > max_vector) {
    adx *= max_vector / big;
    adz *= max_vector / big;
  }
  return true;
}

// Pixel of the point at radius r (pixels) and angle phi from the vertical
// of an annulus image whose lowest point lies z0j pixels above the centre.
void annulus_point(const PixWindow& w, double r, double phi, double z0j, std::uint8_t icol) {
  w.set(truncated(r * std::sin(phi) + w.nhp / 2), truncated(w.nvp - (r * std::cos(phi) - z0j)), icol);
}

// A position along a periodic direction of width `width` shifted back by
// the image offset (unchanged without an offset).
double unshifted(double x, double offset, double width) {
  if (offset == 0) return x;
  const double s = std::fmod(x - offset, width);
  return s < 0 ? s + width : s;
}

// Tracer dots of a vertical section along direction `dir` (1 for x, 2
// for y) with the image offset of that direction.
void vertical_tracer_dots(const TracerStore& ts, const PixWindow& w, int dir, double offset) {
  if (!ts.ntrl.allocated() || grid.gl.nbpn < 1) return;
  const double width = grid.domain_width(dir);
  const bool annulus = annulus_section();
  const AnnulusFrame af = annulus ? annulus_frame(width, w.nhp, w.nvp) : AnnulusFrame{};
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* rec = ts.record(i, 1);
    const double h = unshifted(rec[dir - 1], offset, width), z = rec[2];
    if (annulus) {
      annulus_point(w, (z + grid.r_cmb) * af.j, h - width / 2, af.z0 * af.j, overlay_colour);
    } else {
      w.set(truncated(h * w.nhp / width), truncated((1 - z / grid.domain_depth) * w.nvp), overlay_colour);
    }
  }
}

// Centre of raft i along direction k: the current one, or for the x part
// of x-z and annulus marks without cont_offsetplot the start position.
double raft_centre(const RaftState& rafts, int k, int i, bool current) {
  return current ? rafts.cont_xy(k, i) : contstuff.cont_startpos(k, i);
}

// The top three rows of the columns over [lo, hi] (lengths, periodic width
// `width`) in colour icol.
void top_rows_mark(const PixWindow& w, double lo, double hi, double width, std::uint8_t icol) {
  if (lo < 0) {
    lo += width;
    hi += width;
  }
  const long c0 = std::lround(lo * w.nhp / width), c1 = std::lround(hi * w.nhp / width);
  // A raft wider than the box marks every column once.
  for (long c = c0; c <= c1 && c - c0 <= w.nhp; ++c)
    for (int r = 0; r < 3; ++r) w.set(wrapped(c, w.nhp), r, icol);
}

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
  if (!limit_vector(adx, adz)) return;
  constexpr double s2 = 0.35355339059327373;  // sqrt(2)/4
  const int hx = ix0 + round_half_away(adx / 2), hz = iz0 + round_half_away(adz / 2);
  draw_line(w, hx - round_half_away(adx), hz - round_half_away(adz), hx, hz, icol);
  const int hdx = round_half_away((adx + adz) * s2), hdz = round_half_away((adz - adx) * s2);
  draw_line(w, std::max(hx - hdx, 0), std::max(hz - hdz, 0), hx, hz, icol);
  draw_line(w, hx + hdz, std::max(hz - hdx, 0), hx, hz, icol);
}

void strainarrow(const PixWindow& w, int ix0, int iz0, double adx, double adz, double e, std::uint8_t icol) {
  if (!limit_vector(adx, adz)) return;
  double se = 1;
  if (e != 0) {
    se = std::sqrt(e);
    if (!(se <= 10)) se = 10;  // also a NaN root of a negative e
  }
  const int a = round_half_away(adx / se / 2), b = round_half_away(adz / se / 2);
  draw_line(w, ix0 - a, iz0 + b, ix0 + a, iz0 - b, icol);
  const int c = round_half_away(adz * se / 2), d = round_half_away(adx * se / 2);
  draw_line(w, ix0 - c, iz0 - d, ix0 + c, iz0 + d, icol);
  const int f = round_half_away((adx + adz) / 4), g = round_half_away((adx - adz) / 4);
  const int px = ix0 + c, pz = iz0 + d, mx = ix0 - c, mz = iz0 - d;
  draw_line(w, px - f, pz - g, px, pz, icol);
  draw_line(w, px + g, pz - f, px, pz, icol);
  draw_line(w, mx + f, mz + g, mx, mz, icol);
  draw_line(w, mx - g, mz + f, mx, mz, icol);
}

AnnulusFrame annulus_frame(double dangle, int nhp, int nvp) {
  const double alpha = dangle / 2;
  double z0, width;
  if (dangle <= std::numbers::pi) {
    z0 = grid.r_cmb * std::cos(alpha);
    width = 2 * grid.r_surf * std::sin(alpha);
  } else {
    z0 = grid.r_surf * std::cos(alpha);
    width = 2 * grid.r_surf;
  }
  return AnnulusFrame{z0, std::min(nhp / width, nvp / (grid.r_surf - z0))};
}

bool annulus_section() {
  return (control.twod_xz || control.twod_yz) && (control.cylindrical || control.spherical);
}

void plot_xz_tracers(const TracerStore& ts, const PixWindow& w, double xoffset) {
  vertical_tracer_dots(ts, w, 1, xoffset);
}

void plot_yz_tracers(const TracerStore& ts, const PixWindow& w, double yoffset) {
  vertical_tracer_dots(ts, w, 2, yoffset);
}

void plot_xy_tracers(const TracerStore& ts, const PixWindow& w) {
  if (!ts.ntrl.allocated() || grid.gl.nbpn < 1) return;
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* rec = ts.record(i, 1);
    w.set(truncated(rec[0] * w.nhp / w1), truncated((1 - rec[1] / w2) * w.nvp), 0);
  }
}

void plot_xz_cont(const RaftState& rafts, const PixWindow& w) {
  const contstuff_t& cs = contstuff;
  for (int i = 1; i <= rafts.ncont; ++i) {
    const double xc = raft_centre(rafts, 1, i, cs.cont_offsetplot), r = rafts.cont_radius(i);
    top_rows_mark(w, xc - r, xc + r, grid.domain_width(1), overlay_colour);
  }
}

void plot_yz_cont(const RaftState& rafts, const PixWindow& w) {
  for (int i = 1; i <= rafts.ncont; ++i) {
    const double yc = rafts.cont_xy(2, i), r = rafts.cont_radius(i);
    top_rows_mark(w, yc - r, yc + r, grid.domain_width(2), 0);
  }
}

void plot_xy_cont(const RaftState& rafts, const PixWindow& w) {
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  auto col = [&](double x) { return std::lround(x * w.nhp / w1); };
  auto row = [&](double y) { return std::lround(w.nvp * (1 - y / w2)); };
  for (int i = 1; i <= rafts.ncont; ++i) {
    const double xc = rafts.cont_xy(1, i), yc = rafts.cont_xy(2, i), r = rafts.cont_radius(i);
    const long c0 = col(xc - r), c1 = col(xc + r), rtop = row(yc + r), rbot = row(yc - r);
    for (long c = c0; c <= c1 && c - c0 <= w.nhp; ++c) {
      w.set(wrapped(c, w.nhp), wrapped(rtop, w.nvp), 0);
      w.set(wrapped(c, w.nhp), wrapped(rbot, w.nvp), 0);
    }
    for (long r = rtop; r <= rbot && r - rtop <= w.nvp; ++r) {
      w.set(wrapped(c0, w.nhp), wrapped(r, w.nvp), 0);
      w.set(wrapped(c1, w.nhp), wrapped(r, w.nvp), 0);
    }
  }
}

void plot_cyl_cont(const RaftState& rafts, const PixWindow& w, double z0j, double dangle, double j) {
  const contstuff_t& cs = contstuff;
  for (int i = 1; i <= rafts.ncont; ++i) {
    const double r = rafts.cont_radius(i), c = raft_centre(rafts, 1, i, cs.cont_offsetplot) - r;
    for (int k = 0; k <= w.nhp; ++k) {
      const double phi = static_cast<double>(k) / w.nhp * 2 * r + c - dangle / 2;
      // The surface and ten radii 0.6 per cent of the surface radius apart below it.
      for (int step = 0; step <= 10; ++step)
        annulus_point(w, (1 - 0.006 * step) * grid.r_surf * j, phi, z0j, 1);
    }
  }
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
  auto column = [&](double r, double phi) { return truncated(r * std::sin(phi) + half); };
  auto row = [&](double r, double phi) { return truncated(w.nvp - (r * std::cos(phi) - z0 * j)); };
  if (dots && !arrows) {
    for (int iz = 0; iz < p.nz; ++iz)
      for (int it = 0; it < p.nh; ++it) {
        const double phi = (p.i0 + it + 0.5) * dphi - dangle / 2;
        annulus_point(w, (grid.r_cmb + zc(1, iz)) * j, phi, z0 * j, overlay_colour);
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
