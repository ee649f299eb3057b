#include "parallel/yinyang_tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

namespace {

// Letter `k` (0 minus side, 1 plus side) of a side-wall keyword; blank when
// the keyword is shorter.
char side_letter(const std::string& bc, int k) {
  return k < static_cast<int>(bc.size()) ? bc[k] : ' ';
}

bool one_of(char c, const char* set) {
  for (const char* p = set; *p; ++p)
    if (c == *p) return true;
  return false;
}

int ifloor(double x) { return static_cast<int>(std::floor(x)); }

}  // namespace

void yintoyang(double theta0, double phi0, double& theta1, double& phi1) {
  const double st = std::sin(theta0);
  // Rounding may push the product a hair outside [-1, 1]; acos must not see that.
  const double c = std::clamp(st * std::sin(phi0), -1.0, 1.0);
  theta1 = std::acos(c);
  phi1 = std::atan2(std::cos(theta0), -st * std::cos(phi0));
}

void yy_edgeposition(geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn;
  const int nxg = g.nnx * g.nxpn;
  const int nyg = g.nny * g.nypn;

  // Momentum limits: a wall face with a prescribed velocity is not updated;
  // periodic, permeable and Yin-Yang faces are.
  g.ixmin4xmom = (g.xmside && !one_of(side_letter(bcs.x_bc, 0), "wyp")) ? 1 : 0;
  g.iymin4ymom = (g.ymside && one_of(side_letter(bcs.y_bc, 0), "nr")) ? 1 : 0;
  g.izmin4zmom = g.bot ? 1 : 0;
  g.ixmax4xmom = (g.xpside && (grid.xyplus1 || side_letter(bcs.x_bc, 1) == 'p')) ? nx : nx - 1;
  g.iymax4ymom = (g.ypside && (grid.xyplus1 || side_letter(bcs.y_bc, 1) == 'p')) ? ny : ny - 1;

  // Owned global ranges: whole rows and columns ...
  for (int j = -1; j <= nyg; ++j) {
    g.yy_ixgmin(j) = 0;
    g.yy_ixgmax(j) = nxg - 1;
  }
  for (int i = -1; i <= nxg; ++i) {
    g.yy_iygmin(i) = 0;
    g.yy_iygmax(i) = nyg - 1;
  }

  // ... except, on the minimum-overlap Yin-Yang grid, the corner cells that
  // the other block covers entirely. The corner quarter is worked out and
  // mirrored to the other three corners.
  if (control.yinyang && grid.yy_minoverlap && nxg > 1 && nyg > 5) {
    const double pi = std::numbers::pi;
    const int ni = nxg / 2, nj = nyg / 6;
    FArray<bool, 2> inside(Range{0, ni}, Range{0, nj});
    for (int j = 0; j <= nj; ++j) {
      for (int i = 0; i <= ni; ++i) {
        double t1, p1;
        yintoyang(grid.theta0 + i * g.dx, grid.phi0 + j * g.dy, t1, p1);
        inside(i, j) = std::abs(t1 - pi / 2) <= pi / 4 && std::abs(p1) <= 3 * pi / 4;
      }
    }
    auto covered = [&](int i, int j) {
      return inside(i, j) && inside(i + 1, j) && inside(i, j + 1) && inside(i + 1, j + 1);
    };
    for (int i = 0; i < ni; ++i) {
      int n = 0;
      while (n < nj && covered(i, n)) ++n;
      g.yy_iygmin(i) = n;
    }
    for (int j = 0; j < nj; ++j) {
      int n = 0;
      while (n < ni && covered(n, j)) ++n;
      g.yy_ixgmin(j) = n;
    }
    g.yy_iygmin(-1) = g.yy_iygmin(0);
    g.yy_ixgmin(-1) = g.yy_ixgmin(0);
    for (int k = 0; k <= nyg / 2; ++k) g.yy_ixgmin(nyg - k) = g.yy_ixgmin(k - 1);
    for (int k = 0; k <= nxg / 2; ++k) g.yy_iygmin(nxg - k) = g.yy_iygmin(k - 1);
    for (int j = -1; j <= nyg; ++j) g.yy_ixgmax(j) = nxg - 1 - g.yy_ixgmin(j);
    for (int i = -1; i <= nxg; ++i) g.yy_iygmax(i) = nyg - 1 - g.yy_iygmin(i);
  }

  // Local ranges of this process's rows and columns (ghosts included).
  for (int j = -1; j <= ny; ++j) {
    g.yy_ixmin(j) = std::max(0, g.yy_ixgmin(g.iy0 + j) - g.ix0);
    g.yy_ixmax(j) = std::min(nx - 1, g.yy_ixgmax(g.iy0 + j) - g.ix0);
  }
  for (int i = -1; i <= nx; ++i) {
    g.yy_iymin(i) = std::max(0, g.yy_iygmin(g.ix0 + i) - g.iy0);
    g.yy_iymax(i) = std::min(ny - 1, g.yy_iygmax(g.ix0 + i) - g.iy0);
  }
}

void calc_v_hinterp_wts(double x, double y, int nx, int ny, double dx, double dy,
                        const FView<int, 2>& ixy0, const FView<double, 3>& hiwt) {
  const double xc = x / dx, yc = y / dy;
  const int ixm0 = ifloor(xc), ixm1 = ifloor(xc - 0.5);
  const int iym0 = ifloor(yc), iym1 = ifloor(yc - 0.5);
  if (ixm0 >= nx) console::line(console::each_always, "v_hi_wt, ixm0>=nx :", x, dx);
  if (ixm1 >= nx) console::line(console::each_always, "v_hi_wt, ixm1>=nx :", x, dx);
  if (iym0 >= ny) console::line(console::each_always, "v_hi_wt, iym0>=ny :", y, dy);
  if (iym1 >= ny) console::line(console::each_always, "v_hi_wt, iym1>=ny :", y, dy);

  // x-velocity: faces at integer xc, centres at half-integer yc.
  {
    const int ix = std::min(ixm0, nx - 1);
    const int iy = iym1;
    const double ycen = iy + 0.5;
    hiwt(1, 0, 0) = (ix + 1 - xc) * (ycen + 1 - yc);
    hiwt(1, 1, 0) = (xc - ix) * (ycen + 1 - yc);
    hiwt(1, 0, 1) = (ix + 1 - xc) * (yc - ycen);
    hiwt(1, 1, 1) = (xc - ix) * (yc - ycen);
    ixy0(1, 1) = ix;
    ixy0(2, 1) = iy;
  }
  // y-velocity: faces at integer yc, centres at half-integer xc.
  {
    const int ix = ixm1;
    const double xcen = ix + 0.5;
    const int iy = std::min(iym0, ny - 1);
    hiwt(2, 0, 0) = (xcen + 1 - xc) * (iy + 1 - yc);
    hiwt(2, 1, 0) = (xc - xcen) * (iy + 1 - yc);
    hiwt(2, 0, 1) = (xcen + 1 - xc) * (yc - iy);
    hiwt(2, 1, 1) = (xc - xcen) * (yc - iy);
    ixy0(1, 2) = ix;
    ixy0(2, 2) = iy;
  }
}

void v_hinterp(double x, double y, int iz, FView<const double, 5> v, int ib, int nx, int ny, int nz,
               double dx, double dy, double vi[2]) {
  const double xc = x / dx, yc = y / dy;
  const int ixm0 = ifloor(xc), ixm1 = ifloor(xc - 0.5);
  const int iym0 = ifloor(yc), iym1 = ifloor(yc - 0.5);
  if (ixm0 == nx) console::line(console::each_always, "v_hi, ixm0=nx :", x, dx);
  if (ixm1 == nx) console::line(console::each_always, "v_hi, ixm1=nx :", x, dx);
  if (iym0 == ny) console::line(console::each_always, "v_hi, iym0=ny :", y, dy);
  if (iym1 == ny) console::line(console::each_always, "v_hi, iym1=ny :", y, dy);

  // The stencils must lie inside the array (x and y run -1 .. n+1): a
  // position further out has no data to interpolate from.
  auto check = [&](int i, int j) {
    if (i < -1 || i + 1 > nx + 1 || j < -1 || j + 1 > ny + 1)
      ORV_FAIL(local, "v_hinterp: position outside the block: x, y = " + std::to_string(x) + ", " + std::to_string(y));
  };

  {
    const int ix = std::min(ixm0, nx - 1);
    const int iy = iym1;
    check(ix, iy);
    const double ycen = iy + 0.5;
    vi[0] = (ix + 1 - xc) * (ycen + 1 - yc) * v(ix, iy, iz, ib, 1) +
            (xc - ix) * (ycen + 1 - yc) * v(ix + 1, iy, iz, ib, 1) +
            (ix + 1 - xc) * (yc - ycen) * v(ix, iy + 1, iz, ib, 1) +
            (xc - ix) * (yc - ycen) * v(ix + 1, iy + 1, iz, ib, 1);
  }
  {
    const int ix = ixm1;
    const double xcen = ix + 0.5;
    const int iy = std::min(iym0, ny - 1);
    check(ix, iy);
    vi[1] = (xcen + 1 - xc) * (iy + 1 - yc) * v(ix, iy, iz, ib, 2) +
            (xc - xcen) * (iy + 1 - yc) * v(ix + 1, iy, iz, ib, 2) +
            (xcen + 1 - xc) * (yc - iy) * v(ix, iy + 1, iz, ib, 2) +
            (xc - xcen) * (yc - iy) * v(ix + 1, iy + 1, iz, ib, 2);
  }
}

void calc_yy_cellwts(int ix, int iy, int px, int py, int iy_vx, int ix_vy, int nx, int ny,
                     const FView<int, 3>& ixy0v, const FView<int, 1>& ixy0s,
                     const FView<double, 4>& wtv, const FView<double, 2>& wts) {
  const double pi = std::numbers::pi;
  const double dx = grid.domain_width(1) / nx;
  const double dy = grid.domain_width(2) / ny;
  const double th0 = grid.theta0, ph0 = grid.phi0;

  FArray<int, 2> ixy0(Range{1, 2}, Range{1, 2});
  FArray<double, 3> h(Range{1, 2}, Range{0, 1}, Range{0, 1});

  // x-velocity ghost point.
  {
    const double th = (ix + px) * dx + th0;
    const double ph = (iy_vx + 0.5) * dy + ph0;
    double th1, ph1;
    yintoyang(th, ph, th1, ph1);
    calc_v_hinterp_wts(th1 - th0, ph1 - ph0, nx, ny, dx, dy, ixy0, h);
    for (int c = 1; c <= 2; ++c) {
      ixy0v(1, 1, c) = ixy0(1, c);
      ixy0v(2, 1, c) = ixy0(2, c);
    }
    for (int b = 0; b <= 1; ++b) {
      for (int a = 0; a <= 1; ++a) {
        wtv(1, 1, a, b) = -std::sin(ph) * std::sin(ph1) * h(1, a, b);
        wtv(1, 2, a, b) = -(std::cos(ph1) / std::sin(th)) * h(2, a, b);
      }
    }
  }
  // y-velocity ghost point.
  {
    const double th = (ix_vy + 0.5) * dx + th0;
    const double ph = (iy + py) * dy + ph0;
    double th1, ph1;
    yintoyang(th, ph, th1, ph1);
    calc_v_hinterp_wts(th1 - th0, ph1 - ph0, nx, ny, dx, dy, ixy0, h);
    for (int c = 1; c <= 2; ++c) {
      ixy0v(1, 2, c) = ixy0(1, c);
      ixy0v(2, 2, c) = ixy0(2, c);
    }
    for (int b = 0; b <= 1; ++b) {
      for (int a = 0; a <= 1; ++a) {
        wtv(2, 1, a, b) = (std::cos(ph1) / std::sin(th)) * h(1, a, b);
        wtv(2, 2, a, b) = -std::sin(ph) * std::sin(ph1) * h(2, a, b);
      }
    }
  }
  // Cell-centred ghost: bilinear in the other block's cell centres.
  {
    const double th = (ix + 0.5) * dx + th0;
    const double ph = (iy + 0.5) * dy + ph0;
    double th1, ph1;
    yintoyang(th, ph, th1, ph1);
    const double xc = (th1 - th0) / dx - 0.5;
    const double yc = (ny / 2) + ph1 / dy - 0.5;
    const int ixm = ifloor(xc), iym = ifloor(yc);
    ixy0s(1) = ixm;
    ixy0s(2) = iym;
    wts(0, 0) = (ixm + 1 - xc) * (iym + 1 - yc);
    wts(1, 0) = (xc - ixm) * (iym + 1 - yc);
    wts(0, 1) = (ixm + 1 - xc) * (yc - iym);
    wts(1, 1) = (xc - ixm) * (yc - iym);

    // A ghost cell whose source is not inside the other block means the
    // level cannot be filled: report it and end the run.
    const bool badx = ixm < 0 || ixm > nx - 2;
    const bool bady = iym < 0 || iym > ny - 2;
    if (badx || bady) {
      console::line(console::each_always);
      if (badx)
        console::line(console::each_always, "ERROR yy_cellwts ixm=", ixm, xc - 0.5);
      else
        console::line(console::each_always, "ERROR yy_cellwts iym=", iym, yc - 0.5);
      console::line(console::each_always, "              ix,iy =", ix, iy);
      console::line(console::each_always, "  theta1,phi1 / pi  =", th / pi, ph / pi);
      console::line(console::each_always, "  theta2,phi2 / pi  =", th1 / pi, ph1 / pi);
      console::line(console::each_always);
      ORV_FAIL(local, "calc_yy_cellwts: Yin-Yang ghost cell has no source cell in the other block");
    }
  }
}

void setup_yinyang_interp(geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn;
  const int nxg = g.nnx * g.nxpn;
  const int nyg = g.nny * g.nypn;
  if (control.me_verbose)
    console::line(console::always, "Setting up Yin-Yang interpolation weights,nx,ny=", nx, ny);

  // Each process builds the tables for the ghost points of its partner in
  // the other block, whose sources are its own cells. The partner is the
  // process at the same place, except on a 2x2 split per block where the
  // two diagonal processes pair with the diagonally opposite one: then the
  // geometry is that of the opposite process and its sides are swapped.
  int ox = g.ix0, oy = g.iy0;
  bool mx = g.xmside, pxs = g.xpside, my = g.ymside, pys = g.ypside;
  int sm = 1, sp = 2;
  if (g.nnx == 2 && g.nny == 2 && ((g.ix0 == 0 && g.iy0 == 0) || (g.ix0 > 0 && g.iy0 > 0))) {
    ox = g.nxpn - g.ix0;
    oy = g.nypn - g.iy0;
    mx = g.xpside;
    pxs = g.xmside;
    my = g.ypside;
    pys = g.ymside;
    sm = 2;
    sp = 1;
  }
  const int px = (grid.xyplus1 && pxs) ? 1 : 0;
  const int py = (grid.xyplus1 && pys) ? 1 : 0;

  // Undefined entries (sides this process does not build) stay zero.
  g.ixy0v_x.fill(0);
  g.ixy0v_y.fill(0);
  g.ixy0s_x.fill(0);
  g.ixy0s_y.fill(0);
  g.wtv_x.fill(0.0);
  g.wtv_y.fill(0.0);
  g.wts_x.fill(0.0);
  g.wts_y.fill(0.0);

  FArray<int, 3> v0(Range{1, 2}, Range{1, 2}, Range{1, 2});
  FArray<int, 1> s0(Range{1, 2});
  FArray<double, 4> wv(Range{1, 2}, Range{1, 2}, Range{0, 1}, Range{0, 1});
  FArray<double, 2> ws(Range{0, 1}, Range{0, 1});

  // The tables hold source indices relative to this process's own cells
  // (its own offsets, also where the geometry is the opposite process's).
  const int off[3] = {0, g.ix0, g.iy0};
  auto store_x = [&](int side, int j) {
    for (int c = 1; c <= 2; ++c)
      for (int m = 1; m <= 2; ++m)
        for (int k = 1; k <= 2; ++k) g.ixy0v_x(c, side, m, k, j) = v0(c, m, k) - off[c];
    for (int c = 1; c <= 2; ++c) g.ixy0s_x(c, side, j) = s0(c) - off[c];
    for (int b = 0; b <= 1; ++b)
      for (int a = 0; a <= 1; ++a) {
        for (int m = 1; m <= 2; ++m)
          for (int k = 1; k <= 2; ++k) g.wtv_x(side, m, k, a, b, j) = wv(m, k, a, b);
        g.wts_x(side, a, b, j) = ws(a, b);
      }
  };
  auto store_y = [&](int side, int i) {
    for (int c = 1; c <= 2; ++c)
      for (int m = 1; m <= 2; ++m)
        for (int k = 1; k <= 2; ++k) g.ixy0v_y(c, side, m, k, i) = v0(c, m, k) - off[c];
    for (int c = 1; c <= 2; ++c) g.ixy0s_y(c, side, i) = s0(c) - off[c];
    for (int b = 0; b <= 1; ++b)
      for (int a = 0; a <= 1; ++a) {
        for (int m = 1; m <= 2; ++m)
          for (int k = 1; k <= 2; ++k) g.wtv_y(side, m, k, a, b, i) = wv(m, k, a, b);
        g.wts_y(side, a, b, i) = ws(a, b);
      }
  };

  // Theta sides (x edges), one entry per local row.
  for (int j = -1; j <= ny; ++j) {
    const int jp = (j == -1) ? j : j - 1;
    g.ixghost(1, 1, j) = g.yy_ixmin(j) - 1;
    g.ixghost(2, 1, j) = std::min(g.yy_ixmin(jp), g.yy_ixmin(j)) - 1;
    g.ixghost(3, 1, j) = g.yy_ixmin(j) - 1;
    g.ixghost(1, 2, j) = g.yy_ixmax(j) + 1 + ((grid.xyplus1 && g.xpside) ? 1 : 0);
    g.ixghost(2, 2, j) = std::max(g.yy_ixmax(jp), g.yy_ixmax(j)) + 1;
    g.ixghost(3, 2, j) = g.yy_ixmax(j) + 1;

    const int r = oy + j;
    const int rp = (j == -1) ? r : r - 1;
    const int cm = g.yy_ixgmin(r) - 1;
    const int cp = g.yy_ixgmax(r) + 1;
    const int vm = std::min(g.yy_ixgmin(rp), g.yy_ixgmin(r)) - 1;
    const int vp = std::max(g.yy_ixgmax(rp), g.yy_ixgmax(r)) + 1;
    if (mx) {
      calc_yy_cellwts(cm, r, 0, 0, r, vm, nxg, nyg, v0, s0, wv, ws);
      store_x(sm, j);
    }
    if (pxs) {
      calc_yy_cellwts(cp, r, px, 0, r, vp, nxg, nyg, v0, s0, wv, ws);
      store_x(sp, j);
    }
  }

  // Phi sides (y edges), one entry per local column.
  for (int i = -1; i <= nx; ++i) {
    const int ip = (i == -1) ? i : i - 1;
    g.iyghost(1, 1, i) = std::min(g.yy_iymin(ip), g.yy_iymin(i)) - 1;
    g.iyghost(2, 1, i) = g.yy_iymin(i) - 1;
    g.iyghost(3, 1, i) = g.yy_iymin(i) - 1;
    g.iyghost(1, 2, i) = std::max(g.yy_iymax(ip), g.yy_iymax(i)) + 1;
    g.iyghost(2, 2, i) = g.yy_iymax(i) + 1 + ((grid.xyplus1 && g.ypside) ? 1 : 0);
    g.iyghost(3, 2, i) = g.yy_iymax(i) + 1;

    const int c = ox + i;
    const int cprev = (i == -1) ? c : c - 1;
    const int rm = g.yy_iygmin(c) - 1;
    const int rp = g.yy_iygmax(c) + 1;
    const int um = std::min(g.yy_iygmin(cprev), g.yy_iygmin(c)) - 1;
    const int up = std::max(g.yy_iygmax(cprev), g.yy_iygmax(c)) + 1;
    if (my) {
      calc_yy_cellwts(c, rm, 0, 0, um, c, nxg, nyg, v0, s0, wv, ws);
      store_y(sm, i);
    }
    if (pys) {
      calc_yy_cellwts(c, rp, 0, py, up, c, nxg, nyg, v0, s0, wv, ws);
      store_y(sp, i);
    }
  }
}

}  // namespace orv
