#include "tracers/velocity_interp.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "tracers/tracer_cells.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// The point limited to the sub-block; a NaN coordinate takes the upper bound.
double clamp_nan(double v, double lo, double hi) {
  if (std::isnan(v)) return hi;
  return std::min(std::max(v, lo), hi);
}

struct Indices {
  double x, y, z;         // the clamped point
  int ixm0, ixm1, iym0, iym1, izm0, izm1;
};

Indices indices(double xs, double ys, double zs, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  Indices p;
  p.x = clamp_nan(xs, g.x0, g.x0 + g.nxpn * grid.dx);
  p.y = clamp_nan(ys, g.y0, g.y0 + g.nypn * grid.dy);
  p.z = clamp_nan(zs, g.z0, zl(0, g.nzpn));
  const double sx = (p.x - g.x0) / grid.dx, sy = (p.y - g.y0) / grid.dy;
  p.ixm0 = std::min(static_cast<int>(std::floor(sx)), nx - 1);
  p.ixm1 = static_cast<int>(std::floor(sx - 0.5));
  p.iym0 = std::min(static_cast<int>(std::floor(sy)), ny - 1);
  p.iym1 = static_cast<int>(std::floor(sy - 0.5));
  p.izm0 = 0;
  for (int k = 0; k < nz; ++k)
    if (zl(0, k) < p.z) p.izm0 = k;
  p.izm1 = -1;
  for (int k = -1; k <= nz - 2; ++k)
    if (zl(1, k) < p.z) p.izm1 = k;
  return p;
}

// Trilinear value of component c from positions (x0, x1), (y0, y1), (z0, z1)
// at indices (i, j, k) and their successors.
double trilinear(const FView<const double, 5>& v, int c, int b, int i, int j, int k, double x, double y, double z,
                 double xa, double xb, double ya, double yb, double za, double zb) {
  const double wx[2] = {xb - x, x - xa}, wy[2] = {yb - y, y - ya}, wz[2] = {zb - z, z - za};
  double s = 0;
  for (int dk = 0; dk < 2; ++dk)
    for (int dj = 0; dj < 2; ++dj)
      for (int di = 0; di < 2; ++di) s += v(i + di, j + dj, k + dk, b, c) * wx[di] * wy[dj] * wz[dk];
  return s / ((xb - xa) * (yb - ya) * (zb - za));
}

// Bilinear value of component c on the plane of index `face` along
// direction dir, over the centres (i, i+1) and (j, j+1) of the two others.
double bilinear(const FView<const double, 5>& v, int c, int b, int dir, int face, const Indices& p) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double xc0 = g.x0 + (p.ixm1 + 0.5) * grid.dx, yc0 = g.y0 + (p.iym1 + 0.5) * grid.dy;
  const double zc0 = zl(1, p.izm1), zc1 = zl(1, p.izm1 + 1);
  double wa[2], wb[2], den;
  if (dir == 1) {  // y and z centres
    wa[0] = yc0 + grid.dy - p.y;
    wa[1] = p.y - yc0;
    wb[0] = zc1 - p.z;
    wb[1] = p.z - zc0;
    den = grid.dy * (zc1 - zc0);
  } else if (dir == 2) {  // x and z centres
    wa[0] = xc0 + grid.dx - p.x;
    wa[1] = p.x - xc0;
    wb[0] = zc1 - p.z;
    wb[1] = p.z - zc0;
    den = grid.dx * (zc1 - zc0);
  } else {  // x and y centres
    wa[0] = xc0 + grid.dx - p.x;
    wa[1] = p.x - xc0;
    wb[0] = yc0 + grid.dy - p.y;
    wb[1] = p.y - yc0;
    den = grid.dx * grid.dy;
  }
  double s = 0;
  for (int m = 0; m < 2; ++m)
    for (int n = 0; n < 2; ++n) {
      double val;
      if (dir == 1)
        val = v(face, p.iym1 + m, p.izm1 + n, b, c);
      else if (dir == 2)
        val = v(p.ixm1 + m, face, p.izm1 + n, b, c);
      else
        val = v(p.ixm1 + m, p.iym1 + n, face, b, c);
      s += val * wa[m] * wb[n];
    }
  return s / den;
}

// Nearest face index along a uniform axis: c = floor(s), plus 1 beyond the
// half cell, limited to 0..n.
int nearest_face(double s, int n) {
  int c = static_cast<int>(std::floor(s));
  if (s - c > 0.5) ++c;
  return std::clamp(c, 0, n);
}

}  // namespace

void v_i1(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int nx, int ny, int nz, int /*nb*/,
          std::array<double, 3>& vi) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const Indices p = indices(xs, ys, zs, nx, ny, nz);
  if (zs < 0 && !control.quiet)
    std::cout << free_line("v_i, z<0 :", p.ixm0, p.ixm1, p.iym0, p.iym1, p.izm0, p.izm1);
  const double xf = g.x0 + p.ixm0 * grid.dx, xc = g.x0 + (p.ixm1 + 0.5) * grid.dx;
  const double yf = g.y0 + p.iym0 * grid.dy, yc = g.y0 + (p.iym1 + 0.5) * grid.dy;
  const double zc0 = zl(1, p.izm1), zc1 = zl(1, p.izm1 + 1), zw0 = zl(0, p.izm0), zw1 = zl(0, p.izm0 + 1);
  vi[0] = trilinear(v, 1, b, p.ixm0, p.iym1, p.izm1, p.x, p.y, p.z, xf, xf + grid.dx, yc, yc + grid.dy, zc0, zc1);
  vi[1] = trilinear(v, 2, b, p.ixm1, p.iym0, p.izm1, p.x, p.y, p.z, xc, xc + grid.dx, yf, yf + grid.dy, zc0, zc1);
  vi[2] = trilinear(v, 3, b, p.ixm1, p.iym1, p.izm0, p.x, p.y, p.z, xc, xc + grid.dx, yc, yc + grid.dy, zw0, zw1);
}

void v_i2spline(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int nx, int ny, int nz,
                int /*nb*/, std::array<double, 3>& vi) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const FArray<double, 2>& dzl = grid.dzl;
  const Indices p = indices(xs, ys, zs, nx, ny, nz);
  // Horizontal components: expansion about the midpoint between faces c-1 and c.
  auto horizontal = [&](int dir, double s, int n, double h, double origin, double pos) {
    const int c = nearest_face(s, n);
    const double vm = bilinear(v, dir, b, dir, c - 1, p), vc = bilinear(v, dir, b, dir, c, p);
    const double vp = c == n ? 2 * vc - vm : bilinear(v, dir, b, dir, c + 1, p);
    const double d = pos - (origin + c * h - h / 2);
    return (vm + vc) / 2 + d * (vc - vm) / h + (d * d / 2) * (vp - 2 * vc + vm) / (h * h);
  };
  vi[0] = horizontal(1, (p.x - g.x0) / grid.dx, nx, grid.dx, g.x0, p.x);
  vi[1] = horizontal(2, (p.y - g.y0) / grid.dy, ny, grid.dy, g.y0, p.y);
  int c = p.izm0;
  if (zl(0, c + 1) - p.z < p.z - zl(0, c)) ++c;
  c = std::clamp(c, 0, nz);
  const double vm = bilinear(v, 3, b, 3, c - 1, p), vc = bilinear(v, 3, b, 3, c, p);
  const double hm = dzl(0, c - 1) + dzl(1, c - 1);
  const double slope = (vc - vm) / hm;
  const double zlow = zl(0, c) - hm;
  if (c < nz) {
    const double vp = bilinear(v, 3, b, 3, c + 1, p);
    const double hc = dzl(0, c) + dzl(1, c);
    const double s = p.z - (zl(0, c) + zlow) / 2;
    const double curvature = ((vp - vc) / hc - slope) / (dzl(1, c - 1) + dzl(0, c));
    vi[2] = (vm + vc) / 2 + slope * s + curvature * s * s / 2;
  } else {
    vi[2] = vm + slope * (p.z - zlow);
  }
}

void v_i(double x, double y, double z, int b, const FView<const double, 5>& v, int nx, int ny, int nz, int nb,
         std::array<double, 3>& vi) {
  if (tracerstuff.tracers_interp2ord)
    v_i2spline(x, y, z, b, v, nx, ny, nz, nb, vi);
  else
    v_i1(x, y, z, b, v, nx, ny, nz, nb, vi);
}

double v_i_zonly(double x, double y, double z, const FView<const double, 4>& vz, int b, int ipos, int nx, int ny,
                 int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const FArray<double, 2>& dzl = grid.dzl;
  const int ix = std::clamp(floor_cell(x - g.x0, grid.dx), 0, nx - 1);
  const int iy = std::clamp(floor_cell(y - g.y0, grid.dy), 0, ny - 1);
  int iz = 0;
  double di = 0;
  if (ipos == 0) {
    for (int k = 0; k < nz; ++k)
      if (zl(0, k) < z) iz = k;
    di = (z - zl(0, iz)) / (dzl(0, iz) + dzl(1, iz));
  } else if (ipos == 1) {
    iz = -1;
    for (int k = -1; k <= nz - 1; ++k)
      if (zl(1, k) < z) iz = k;
    di = (z - zl(1, iz)) / (dzl(1, iz) + dzl(0, iz + 1));
  } else {
    fatal_abort("ERROR in v_i_zonly: invalid ipos");
  }
  if (z < 0 && !control.quiet) std::cout << free_line("v_i_zonly, z<0 :", ix, iy, iz);
  if (!(di >= -0.0001 && di <= 1.0001)) {
    const int ic = std::clamp(iz, -1, nz - 1);
    std::cout << free_line("v_i_z interpolation error", di)
              << free_line(z, zl(1, ic), z - zl(1, ic), dzl(1, ic) + dzl(0, ic + 1), iz, ipos);
    abort_run(1);
  }
  return di * vz(ix, iy, iz + 1, b) + (1 - di) * vz(ix, iy, iz, b);
}

}  // namespace orv
