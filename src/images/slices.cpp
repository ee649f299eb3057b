/*
 * Turns a distributed field into a raster of palette indices, combines the pieces of the processes
 * and writes the image. plot_pxm_slices shifts field and velocity by the offsets, then draws a
 * single section for a two-dimensional run or hands over to plot_3slices. A renderer maps pixels
 * back to field positions, interpolates between cell centres and puts the overlays on top of the
 * colours. A process leaves 0 in the section pixels whose data it does not hold, and the gbor call
 * before the write relies on that.
 */
#include "images/slices.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <limits>

#include "base/fatal.hpp"
#include "base/text.hpp"
#include "images/image_files.hpp"
#include "images/overlays.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/plotpars.hpp"

namespace orv {
namespace {

constexpr double pi = std::numbers::pi;


// Index k of the centre table zc(1, -1..nz) with zc(1, k-1) < h <= zc(1, k), at most nz.
int centre_below(double h, FView<const double, 2> zc, int nz) {
  // The stride of 2 walks the second index of the table at first index 1. The cap at nz keeps k
  // inside the planes, whose top ghost level is nz.
  return std::min(justbelow(h, nz + 1, &zc(1, -1), 2), nz);
}

// Fractional position f of x (0 to 1 of the width, or an angle) from the
// centre of cell L-1 of a row of `ntot` cells of width `cell`, the row
// `width` wide (periodic).
double from_centre(double x, int l_global, double cell, double width) {
  // With four cells of width 0.25 and x = 0.1 the callers pass l_global 0: the centre lies at
  // -0.125, and the result is 0.225 / 0.25 = 0.9, close to cell 0.
  const double xc = std::fmod((l_global - 0.5) * cell, width);
  double d = x - xc;
  if (x < xc) d += width;
  return d / cell;
}

// Bilinear value of a plane between columns l-1, l and levels k-1, k at
// fraction f along the section and height h between the centres z0, z1.
double bilinear(const VerticalPlane& p, int l, int k, double f, double h, double z0, double z1) {
  // The level weights z1 - h and h - z0 add up to z1 - z0, hence the division; the two centres
  // must differ. The section weights already add up to 1.
  return (p.a(l - 1, k - 1) * (1 - f) * (z1 - h) + p.a(l, k - 1) * f * (z1 - h) + p.a(l - 1, k) * (1 - f) * (h - z0) +
          p.a(l, k) * f * (h - z0)) /
         (z1 - z0);
}

// Whether the pixel at fraction f of local column l belongs to this
// process: a pixel nearer to a cell of the neighbouring process is left to
// it. At the far end of the section there is no such neighbour (a pixel
// on the seam of a full annulus, whose fraction rounds to just above one
// half, stays painted).
bool owned(const VerticalPlane& p, int l, double f) {
  // Take 8 cells split 4 and 4, and a pixel 3.9 cells along: both processes see it, as l = 4 and
  // as l = 0, with f = 0.4. It is nearer to cell 3, so the left process paints it and the right
  // one declines.
  const bool last = p.i0 + p.nh == p.ntot;
  return !((l == p.nh && f > 0.5 && !last) || (l == 0 && f < 0.5));
}

// Field colours of a box vertical section of plane p into window w.
void paint_vertical(const VerticalPlane& p, double amin, double amax, const PixWindow& w, FView<const double, 2> zc) {
  for (int r = 0; r < w.nvp; ++r) {
    // Clearing comes before the tests, because a row or pixel skipped below has to hold 0 and not
    // the 255 the buffer started with.
    for (int c = 0; c < w.nhp; ++c) w.set(c, r, 0);
    // The first and last rows lie exactly on the top and bottom walls: five rows give heights 1,
    // 0.75, 0.5, 0.25 and 0. The table zc must therefore be normalised to the depth.
    const double h = w.nvp > 1 ? 1 - static_cast<double>(r) / (w.nvp - 1) : 1.0;
    const int k = centre_below(h, zc, p.nz);
    const double z0 = zc(1, k - 1), z1 = zc(1, k);
    if (!(z0 <= h && h <= z1)) continue;
    for (int c = 0; c < w.nhp; ++c) {
      const double x = (c + 0.5) / w.nhp;
      // Rounding picks the pair of centres around x, cells lg - 1 and lg. At local index 0 or nh
      // one of the two is a ghost cell, so the field's side ghosts must be filled.
      const int lg = static_cast<int>(p.ntot * x + 0.5);
      const int l = lg - p.i0;
      if (l < 0 || l > p.nh) continue;
      const double f = from_centre(x, lg, 1.0 / p.ntot, 1.0);
      if (!owned(p, l, f)) continue;
      w.set(c, r, static_cast<std::uint8_t>(colour_index(bilinear(p, l, k, f, h, z0, z1), amin, amax)));
    }
  }
}

FView<const double, 5> no_velocity() { return {}; }

// Height table of the finest grid record normalised to the depth (box sections).
FArray<double, 2> normalised_z() {
  // This is a copy, so the division leaves the grid's own table in physical units for the annulus
  // sections.
  FArray<double, 2> zn = grid.gl.z;
  for (double& z : zn) z /= grid.domain_depth;
  return zn;
}

// Speed scale of the arrows: the largest cell speed, or the smallest plus
// one when all speeds are equal (a flow at rest gives 1).
double arrow_scale(bool arrows, FView<const double, 5> v) {
  if (!arrows) return 1;
  double vmin = 0, vmax = 0;
  gvec_minmax(v, vmin, vmax);
  return vmin == vmax ? vmin + 1 : vmax;
}

// Stops the run when the pixel budget is too small for a picture; npix = 3 at aspect ratio 1, for
// instance, comes out as 1 x 1.
void require_image(const ImageSize& s) {
  if (s.nhp < 2 || s.nvp < 2)
    ORV_FAIL(collective, "ERROR: npix = " + std::to_string(plotpars.npix) + " gives an image of " + std::to_string(s.nhp) +
               " x " + std::to_string(s.nvp) + " pixels; at least 2 x 2 are needed");
}

}  // namespace

// Maps a value linearly to indices 2 to 252, so field colours never collide with 0 for unpainted
// pixels or 255 for the background. The middle of the range gives 250 * 0.5 + 2 = 127.
int colour_index(double u, double amin, double amax) {
  // NaN takes the top colour, like values above the range; values below amin are raised to it in
  // the next step.
  const double up = (std::isnan(u) || u > amax) ? amax : u;
  const double t = (std::max(up, amin) - amin) / (amax - amin);
  int idx;
  if (std::isnan(t))
    idx = 252;  // a range without extent or with NaN bounds
  else if (t <= 0)
    idx = 2;
  else if (t >= 1)
    idx = 252;
  else
    idx = static_cast<int>(std::lround(250 * t + 2));
  // Index 7 is kept out of the field colours: t = 0.02 gives 5 + 2 = 7 and is returned as 6.
  return idx == 7 ? 6 : idx;
}

ImageSize box_image_size(double aspect, long budget) {
  ImageSize s;
  // Both sizes are rounded down, so the product stays within the budget. Aspect 2 and 20000 pixels
  // give 100 rows and 200 columns.
  s.nvp = static_cast<int>(std::sqrt(static_cast<double>(budget) / aspect));
  s.nhp = static_cast<int>(s.nvp * aspect);
  return s;
}

ImageSize annulus_image_size(double dangle, long budget) {
  double w, h;
  if (dangle <= pi) {
    // The sector stands symmetrically about the vertical. Up to a half circle its widest points
    // are the outer corners and its lowest are the inner corners, at r_cmb * cos(dangle / 2).
    w = 2 * grid.r_surf * std::sin(dangle / 2);
    h = (1 - std::cos(dangle / 2)) * grid.r_cmb + grid.domain_depth;
  } else {
    // Past a half circle the full outer diameter shows and the outer corners are lowest; a full
    // annulus gives a square of side 2 * r_surf.
    w = 2 * grid.r_surf;
    h = (1 - std::cos(dangle / 2)) * grid.r_surf;
  }
  ImageSize s;
  s.nhp = static_cast<int>(std::sqrt(w * budget / h));
  // Dividing the budget by the width already chosen keeps the product within it, and the test on
  // nhp avoids a division by zero.
  s.nvp = s.nhp > 0 ? static_cast<int>(std::min<long>(static_cast<long>(std::sqrt(h * budget / w)), budget / s.nhp)) : 0;
  return s;
}

void autoscale_range_2d(FView<const double, 4> a, bool xz, double& amin, double& amax) {
  const int nx = a.ubound(1), ny = a.ubound(2), nz = a.ubound(3);
  // The limits start inverted, so a process that finds no number cannot narrow the range of the
  // others, and lo > hi after the reductions means that none found one.
  double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
  const int nh = xz ? nx : ny;
  for (int iz = 0; iz < nz; ++iz)
    for (int i = 0; i < nh; ++i) {
      const double u = xz ? a(i, 0, iz, 1) : a(0, i, iz, 1);
      if (std::isnan(u)) continue;
      lo = std::min(lo, u);
      hi = std::max(hi, u);
    }
  grlow(&lo, 1, grid.gl);
  grhigh(&hi, 1, grid.gl);
  if (lo > hi) lo = hi = 0;  // no number in the plane
  amin = lo;
  // The top is raised by one percent of its magnitude: a maximum of 200 becomes 202, and -200
  // becomes -198.
  amax = hi + 0.01 * std::fabs(hi);
}

void xz_slice(FView<const double, 4> a, double amin, double amax, int iy, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax, FView<const double, 2> zc) {
  const int iy0 = grid.gl.iy0, ny = a.ubound(2);
  // Ghost planes do not count as held, so a neighbour that has plane iy just as a ghost clears its
  // window and does not draw it too.
  if (iy < iy0 || iy >= iy0 + ny) {
    w.fill(0);
    return;
  }
  const VerticalPlane p = xz_plane(a, arrows ? v : no_velocity(), iy - iy0);
  paint_vertical(p, amin, amax, w, zc);
  // The overlay has to follow the painting, which would otherwise erase dots and arrows.
  vertical_section_overlay(p, w, dots, arrows, vmax, zc, false);
}

void yz_slice(FView<const double, 4> a, double amin, double amax, int ix, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax, FView<const double, 2> zc) {
  const int ix0 = grid.gl.ix0, nx = a.ubound(1);
  // The same ownership test as in xz_slice, with x as the direction across the section.
  if (ix < ix0 || ix >= ix0 + nx) {
    w.fill(0);
    return;
  }
  const VerticalPlane p = yz_plane(a, arrows ? v : no_velocity(), ix - ix0);
  paint_vertical(p, amin, amax, w, zc);
  vertical_section_overlay(p, w, dots, arrows, vmax, zc, true);
}

void xy_slice(FView<const double, 4> a, double amin, double amax, int iz, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax) {
  const geominfo& g = grid.gl;
  const int nx = a.ubound(1), ny = a.ubound(2), nz = a.ubound(3);
  if (iz < g.iz0 || iz >= g.iz0 + nz) {
    w.fill(0);
    return;
  }
  const int kz = iz - g.iz0;
  for (int r = 0; r < w.nvp; ++r) {
    for (int c = 0; c < w.nhp; ++c) w.set(c, r, 0);
    // Rows are sampled at their middles, unlike the wall-to-wall rows of vertical sections: four
    // rows give y = 0.875, 0.625, 0.375 and 0.125. Row 0 is the far end in y.
    const double y = 1 - (r + 0.5) / w.nvp;
    const int lyg = static_cast<int>(grid.nytot * y + 0.5);
    const int ly = lyg - g.iy0;
    if (ly < 0 || ly > ny) continue;
    const double gy = from_centre(y, lyg, 1.0 / grid.nytot, 1.0);
    for (int c = 0; c < w.nhp; ++c) {
      const double x = (c + 0.5) / w.nhp;
      const int lg = static_cast<int>(grid.nxtot * x + 0.5);
      const int l = lg - g.ix0;
      if (l < 0 || l > nx) continue;
      const double f = from_centre(x, lg, 1.0 / grid.nxtot, 1.0);
      // Four centres around the pixel are blended within one level, with no interpolation in
      // height. The weights add up to 1, and the outermost pixels draw on the side ghosts.
      const double u = a(l - 1, ly - 1, kz, 1) * (1 - f) * (1 - gy) + a(l, ly - 1, kz, 1) * f * (1 - gy) +
                       a(l - 1, ly, kz, 1) * (1 - f) * gy + a(l, ly, kz, 1) * f * gy;
      w.set(c, r, static_cast<std::uint8_t>(colour_index(u, amin, amax)));
    }
  }
  horizontal_section_overlay(v, kz, nx, ny, w, dots, arrows, vmax);
}

void cyl_slice(const VerticalPlane& p, double amin, double amax, const PixWindow& w, bool dots, bool arrows,
               const RaftState* rafts, double vmax, FView<const double, 2> zc, double dangle) {
  // Half the opening angle lies on either side of the vertical, so phi below runs from 0 at the
  // left edge to dangle at the right.
  const double alpha = dangle / 2;
  const AnnulusFrame af = annulus_frame(dangle, w.nhp, w.nvp);
  const double z0 = af.z0, j = af.j;
  const double dphi = dangle / p.ntot;
  for (int r = 0; r < w.nvp; ++r)
    for (int c = 0; c < w.nhp; ++c) {
      // Pixels outside the sector stay 255; those inside drop to 0 until this process proves to
      // hold their data.
      w.set(c, r, 255);
      // Dividing by j turns pixels into lengths, and z0 is the height of the bottom row relative
      // to the centre of the circle. Columns are counted from the middle of the window.
      const double zz = (w.nvp - 1 - r) / j + z0;
      const double xx = (c - (w.nhp - 1) / 2.0) / j;
      const double s = std::sqrt(xx * xx + zz * zz) - grid.r_cmb;
      const double phi = alpha + std::atan2(xx, zz);
      if (!(s >= 0 && s <= grid.domain_depth && phi >= 0 && phi <= dangle)) continue;
      w.set(c, r, 0);
      // s is a height above the inner radius in physical units, so zc must be the unnormalised
      // table here, unlike in the box sections.
      const int k = centre_below(s, zc, p.nz);
      const double zk0 = zc(1, k - 1), zk1 = zc(1, k);
      if (!(zk0 <= s && s <= zk1)) continue;
      const int q = static_cast<int>(phi / dphi + 0.5);
      const int l = q - p.i0;
      if (l < 0 || l > p.nh) continue;
      const double f = from_centre(phi, q, dphi, dangle);
      if (!owned(p, l, f)) continue;
      w.set(c, r, static_cast<std::uint8_t>(colour_index(bilinear(p, l, k, f, s, zk0, zk1), amin, amax)));
    }
  annulus_overlay(p, w, dots, arrows, vmax, zc, dangle, j, z0);
  // Rafts are drawn last and cover the overlay. The frame's bottom height is handed over in
  // pixels, hence z0 * j.
  if (rafts != nullptr) plot_cyl_cont(*rafts, w, z0 * j, dangle, j);
}

void xz_cyl_slice(FView<const double, 4> a, double amin, double amax, int iy, const PixWindow& w, bool dots,
                  bool arrows, const RaftState* rafts, FView<const double, 5> v, double vmax,
                  FView<const double, 2> zc) {
  const int iy0 = grid.gl.iy0, ny = a.ubound(2);
  if (iy < iy0 || iy >= iy0 + ny) {
    // A process without the plane writes 0 even outside the sector, where the holders of the plane
    // write 255.
    w.fill(0);
    return;
  }
  cyl_slice(xz_plane(a, arrows ? v : no_velocity(), iy - iy0), amin, amax, w, dots, arrows, rafts, vmax, zc,
            grid.domain_width(1));
}

void yz_cyl_slice(FView<const double, 4> a, double amin, double amax, int ix, const PixWindow& w, bool dots,
                  bool arrows, const RaftState* rafts, FView<const double, 5> v, double vmax,
                  FView<const double, 2> zc) {
  const int ix0 = grid.gl.ix0, nx = a.ubound(1);
  if (ix < ix0 || ix >= ix0 + nx) {
    w.fill(0);
    return;
  }
  cyl_slice(yz_plane(a, arrows ? v : no_velocity(), ix - ix0), amin, amax, w, dots, arrows, rafts, vmax, zc,
            grid.domain_width(2));
}

ImageSize plot_3slices(FView<const double, 4> a, double xlen, double ylen, FView<const double, 2> zc,
                       const std::vector<double>& zxy, std::span<std::uint8_t> pix, bool arrows,
                       FView<const double, 5> v, bool autoscale, double fmin, double fmax, const TracerStore* tracers,
                       const RaftState* rafts) {
  double amin = fmin, amax = fmax;
  if (autoscale) gfield_minmax(a, amin, amax);
  // A uniform field would leave colour_index without an extent. The top moves up by a small
  // fraction, 5 becoming 5.0005, and a field of zeros gets the range 0 to 1.
  if (amax == amin) {
    amax = amin + 1.0e-4 * std::fabs(amin);
    if (amax == 0) amax = 1;
  }
  const double vmax = arrow_scale(arrows, v);

  const int nxy = static_cast<int>(zxy.size());
  const long budget = static_cast<long>(pix.size());
  const double b = std::max(xlen, ylen);
  // Total height in depths: one for each of the two vertical sections, ylen for each horizontal
  // one, and gaps of half a depth between neighbours.
  const double c = (nxy - 1) * 0.5 + nxy * ylen + 3;
  // d is the number of pixels per depth. With xlen 4, ylen 2, one level and 200000 pixels, b is 4,
  // c is 5 and d is 100, which makes an image of 400 x 500.
  const int d = static_cast<int>(std::sqrt(budget / (b * c)));
  ImageSize s{static_cast<int>(b * d), static_cast<int>(c * d)};
  if (d < 2 || budget < static_cast<long>(s.nhp) * s.nvp) ORV_FAIL(collective, "npixl");
  const int xp = static_cast<int>(xlen * d), yp = static_cast<int>(d * ylen);
  const PixWindow whole = whole_raster(pix, s.nhp, s.nvp);
  const bool dots = plotpars.dots;

  // The sections pass through the middle of the box and through the
  // global level nearest each requested height, whatever the process layout.
  const PixWindow xz = whole.sub(0, 0, xp, d);
  xz_slice(a, amin, amax, grid.nytot / 2, xz, dots, arrows, v, vmax, zc);
  if (tracers != nullptr) plot_xz_tracers(*tracers, xz, 0);
  if (rafts != nullptr) plot_xz_cont(*rafts, xz);
  std::vector<double> zg(grid.nztot);
  // Levels are divided by the depth because the requested heights are fractions of it.
  for (int k = 0; k < grid.nztot; ++k) zg[k] = grid.zg(1, k) / grid.domain_depth;
  for (int i = 0; i < nxy; ++i) {
    const int iz = iclosest(zxy[i], grid.nztot, zg.data(), 1);
    // In the 400 x 500 example this window starts at row 149 and the y-z section at row 399.
    // Starting at column 1, a window as wide as the image overhangs by one pixel, which sub clips.
    xy_slice(a, amin, amax, iz, whole.sub(1, i * yp + ((3 + i) * d) / 2 - 1, xp, yp), dots, arrows, v, vmax);
  }
  const PixWindow yz = whole.sub(1, (d * (nxy + 3)) / 2 + nxy * yp - 1, yp, d);
  yz_slice(a, amin, amax, grid.nxtot / 2, yz, dots, arrows, v, vmax, zc);
  if (tracers != nullptr) plot_yz_tracers(*tracers, yz, 0);
  if (rafts != nullptr) plot_yz_cont(*rafts, yz);
  return s;
}

void offset(FView<const double, 5> a, FView<double, 5> b, double ax, double ay, double xo, double yo, double ao) {
  const std::array<Range, 5> ba = a.bounds(), bb = b.bounds();
  for (int d = 0; d < 5; ++d)
    ORV_CHECK(ba[d].lo == bb[d].lo && ba[d].hi == bb[d].hi, "source and copy differ in their bounds");
  if (xo == 0 && yo == 0) {
    for (std::size_t k = 0; k < a.size(); ++k) b.flat(k) = a.flat(k);
    return;
  }
  // The interior sizes: a scalar field runs to n, a velocity field to n + 1.
  const int xyghost = a.ubound(1) == grid.gl.nxpn + 1 ? 1 : 0;
  // The extra face of a velocity field is left out, so that indices wrap after the number of cells
  // and not one later.
  const int nx = a.ubound(1) - xyghost, ny = a.ubound(2) - xyghost;
  const double dx = ax / nx, dy = ay / ny;
  // The shift splits into whole cells and a remainder. With dx = 1 and xo = 2.25, gx is 2 and fx
  // is 0.25, so b at 0 becomes 0.75 of a at 2 plus 0.25 of a at 3.
  const int gx = static_cast<int>(xo / dx), gy = static_cast<int>(yo / dy);
  const double fx = xo / dx - gx, fy = yo / dy - gy;
  // The second remainder is needed because % keeps the sign in C++: index -1 with n = 8 must give
  // 7, not -1. This also fills the ghosts of the copy periodically.
  auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
  for (int ic = a.lbound(5); ic <= a.ubound(5); ++ic)
    for (int ib = a.lbound(4); ib <= a.ubound(4); ++ib)
      for (int iz = a.lbound(3); iz <= a.ubound(3); ++iz)
        for (int jy = -1; jy <= a.ubound(2); ++jy) {
          const int m = wrap(jy + gy, ny);
          for (int jx = -1; jx <= a.ubound(1); ++jx) {
            const int n = wrap(jx + gx, nx);
            b(jx, jy, iz, ib, ic) = (1 - fx) * (1 - fy) * a(n, m, iz, ib, ic) + fx * (1 - fy) * a(n + 1, m, iz, ib, ic) +
                                    (1 - fx) * fy * a(n, m + 1, iz, ib, ic) + fx * fy * a(n + 1, m + 1, iz, ib, ic) + ao;
          }
        }
}

void plot_pxm_slices(FView<const double, 4> a, FView<const double, 5> v, double z_xyslice, std::span<std::uint8_t> pix,
                     bool dots, bool arrows, bool autoscale, double fmin, double fmax, const Palette& pal,
                     const std::string& file, const std::string& cen, int inum, const ImageOffsets& off,
                     const TracerStore* tracers, const std::string& imgtype, const RaftState* rafts_in) {
  const control_t& ctl = control;
  const RaftState* rafts = ctl.cont_rafts ? rafts_in : nullptr;
  const double ax = grid.domain_width(1), ay = grid.domain_width(2);
  // Every process starts from background, so the gaps between sections and the unused tail of the
  // buffer need no further painting.
  std::fill(pix.begin(), pix.end(), std::uint8_t{255});

  // Work copies shifted by the offsets.
  std::array<Range, 5> b5;
  for (int d = 0; d < 4; ++d) b5[d] = a.range(d + 1);
  // A fifth dimension of length 1 lets the scalar field go through the same offset routine as the
  // velocity; awk then views the result in four dimensions again, without a copy.
  b5[4] = Range{1, 1};
  FArray<double, 5> awk5(b5);
  offset(FView<const double, 5>(a.data(), b5), awk5.view(), ax, ay, off.x, off.y, 0.0);
  const FView<const double, 4> awk(awk5.data(), a.bounds());
  FArray<double, 5> uwk;
  // Without arrows v is neither read nor copied, and the renderers receive an empty view.
  if (arrows) {
    uwk.allocate(v.bounds());
    offset(v, uwk.view(), ax, ay, off.x, off.y, off.vx);
  }
  const FView<const double, 5> vwk = arrows ? FView<const double, 5>(uwk.view()) : no_velocity();

  const FArray<double, 2> zn = normalised_z();
  const long budget = static_cast<long>(pix.size());
  ImageSize size;
  if (ctl.twod_xz || ctl.twod_yz) {
    const bool xz = ctl.twod_xz;
    const bool annulus = ctl.cylindrical || ctl.spherical;
    const double aspect = grid.aspect_ratio(xz ? 1 : 2);
    size = annulus ? annulus_image_size(aspect, budget) : box_image_size(aspect, budget);
    require_image(size);
    double amin = fmin, amax = fmax;
    if (autoscale) autoscale_range_2d(awk, xz, amin, amax);
    if (amin == amax) {
      // The constant value is put in the middle of a range two wide: a field of zeros is drawn
      // from -1 to 1 with index 127.
      const double value = amin;
      amax = value + 1;
      amin = value - 1;
    }
    const double vmax = arrow_scale(arrows, vwk);
    const PixWindow w = whole_raster(pix, size.nhp, size.nvp);
    if (annulus) {
      if (xz)
        xz_cyl_slice(awk, amin, amax, 0, w, dots, arrows, rafts, vwk, vmax, grid.gl.z);
      else
        yz_cyl_slice(awk, amin, amax, 0, w, dots, arrows, rafts, vwk, vmax, grid.gl.z);
    } else {
      if (xz)
        xz_slice(awk, amin, amax, 0, w, dots, arrows, vwk, vmax, zn);
      else
        yz_slice(awk, amin, amax, 0, w, dots, arrows, vwk, vmax, zn);
      if (rafts != nullptr) xz ? plot_xz_cont(*rafts, w) : plot_yz_cont(*rafts, w);
    }
    // Tracer dots lie over everything else, shifted as the field is.
    if (tracers != nullptr) xz ? plot_xz_tracers(*tracers, w, off.x) : plot_yz_tracers(*tracers, w, off.y);
  } else {
    // Horizontal extents in depths; a spherical patch measures them at the core radius.
    double xlen = grid.aspect_ratio(1), ylen = grid.aspect_ratio(2);
    if (ctl.spherical) {
      xlen *= grid.r_cmb / grid.domain_depth;
      ylen *= grid.r_cmb / grid.domain_depth;
    }
    size = plot_3slices(awk, xlen, ylen, zn, {z_xyslice}, pix, arrows, vwk, autoscale, fmin, fmax, tracers, rafts);
  }

  // The pieces must be combined before the write, since until then a raster shows just its own
  // process's part. The image occupies the first nhp * nvp bytes of the buffer.
  gbor(pix.data(), size.nhp * size.nvp, grid.gl);
  if (imgtype.empty())
    imgwrite(trimmed(file) + cen, inum, pix, size.nhp, size.nvp, pal);
  else
    imgwrite(trimmed(file) + cen, inum, pix, size.nhp, size.nvp, pal, imgtype);
}

}  // namespace orv
