/*
 * Traces each cell centre back along the flow and samples the old field at the departure point.
 * advect_field works block by block: new values go into a work array, so that each sample reads
 * the field from before the step, and are copied back once the block is complete. By iord the
 * departure point goes to a_i1, a_i2 or a_i3, which turn it into a stencil and local offsets; the
 * last two gather the stencil into a cube and pass it to the bounded interpolates, which reduce y,
 * then x, then z. Stencils reach one cell outside the block, so the ghosts must be current.
 */
#include "energy/semi_lagrangian.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

// Index of the interval of the centre heights zl(1, -1..nz-1) holding z,
// counting from 0 at layer -1 (justbelow) and the nearest centre (iclosest).
int centre_below(double z, int nz) { return justbelow(z, nz + 1, &grid.zl(1, -1), 2); }
int centre_nearest(double z, int nz) { return iclosest(z, nz + 1, &grid.zl(1, -1), 2); }

// Nearest integer, halves away from zero.
int nint(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// Fits the parabola and then limits it, so that interpolation creates no new extreme. With am = 0,
// a0 = ap = 1 and s = 0.5 the parabola gives 1.125 and the limit brings it back to 1.
double a1d2oint(double s, double am, double a0, double ap) {
  const double v = a0 + 0.5 * (ap - am) * s + 0.5 * (ap + am - 2 * a0) * s * s;
  return std::clamp(v, std::min({am, a0, ap}), std::max({am, a0, ap}));
}

// The limits come from the two central values alone, so the result stays between them even when s
// leaves -0.5..0.5. Values 0, 0, 0, 1 at s = 0 give -0.0625 from the cubic and 0 after the limit.
double a1d3oint(double s, double a1, double a2, double a3, double a4) {
  const double v = (9 * (a2 + a3) - a1 - a4) / 16 + (9 * (a3 - a2) / 8 + (a1 - a4) / 24) * s +
                   (a1 - a2 - a3 + a4) / 4 * s * s + ((a4 - a1) / 6 + (a2 - a3) / 2) * s * s * s;
  return std::clamp(v, std::min(a2, a3), std::max(a2, a3));
}

// xi and eta count in cell widths, but zeta, dzm and dzp are lengths, since layers may differ in
// thickness.
double bnded_2order_interp(const FView<const double, 3>& v, int ny3, double xi, double eta, double zeta, double dzm,
                           double dzp) {
  double lev[3];
  for (int k = 1; k <= 3; ++k) {
    double row[3];
    for (int i = 1; i <= 3; ++i)
      row[i - 1] = ny3 == 3 ? v(i, 2, k) : a1d2oint(eta, v(i, 1, k), v(i, 2, k), v(i, 3, k));
    lev[k - 1] = a1d2oint(xi, row[0], row[1], row[2]);
  }
  const double am = lev[0], a0 = lev[1], ap = lev[2];
  const double den = dzm * dzp * (dzm + dzp);
  // Parabola through am at -dzm, a0 at 0 and ap at dzp; with dzm = dzp = 1 it reduces to the
  // formula of a1d2oint.
  const double val = a0 + zeta * (dzm * dzm * (ap - a0) - dzp * dzp * (am - a0)) / den +
                     zeta * zeta * (dzm * (ap - a0) + dzp * (am - a0)) / den;
  return std::clamp(val, std::min({am, a0, ap}), std::max({am, a0, ap}));
}

// Unlike the second-order version, this one treats the four levels as evenly spaced: uneven layers
// enter only through the scaling of zeta by the caller. With ny3 = 3 only row 1 of each level is
// read, so the other rows may stay unfilled.
double bnded_3order_interp(const FView<const double, 3>& v, int ny3, double xi, double eta, double zeta) {
  double lev[4];
  for (int k = 1; k <= 4; ++k) {
    double row[4];
    for (int i = 1; i <= 4; ++i)
      row[i - 1] = ny3 == 3 ? v(i, 1, k) : a1d3oint(eta, v(i, 1, k), v(i, 2, k), v(i, 3, k), v(i, 4, k));
    lev[k - 1] = a1d3oint(xi, row[0], row[1], row[2], row[3]);
  }
  return a1d3oint(zeta, lev[0], lev[1], lev[2], lev[3]);
}

double a_i1(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double dx = grid.dx, dy = grid.dy;
  int ixm = static_cast<int>(std::floor((x - (g.ix0 + 0.5) * dx) / dx));
  int iym = static_cast<int>(std::floor((y - (g.iy0 + 0.5) * dy) / dy));
  // centre_below counts layer -1 as 0, hence the 1 taken off to get the layer index.
  const int izm = centre_below(z, nz) - 1;
  if (ixm < -1 || ixm >= nx) console::line(console::each_always, "a_i1 ADVECTION WARNING : ix");
  if (iym < -1 || iym >= ny) console::line(console::each_always, "a_i1 ADVECTION WARNING : iy");
  // A stencil beyond the ghost-extended block takes its nearest cells
  // there (the point moved onto its edge).
  ixm = std::clamp(ixm, -1, nx - 1);
  iym = std::clamp(iym, -1, ny - 1);
  const double xa = (g.ix0 + ixm + 0.5) * dx, ya = (g.iy0 + iym + 0.5) * dy;
  const double xp = std::clamp(x, xa, xa + dx), yp = std::clamp(y, ya, ya + dy);
  const double za = zl(1, izm), zb = zl(1, izm + 1);
  // Each weight is the distance to the opposite centre. With ix0 = 0, dx = 1 and x = 2.2, ixm is
  // 1, the centres lie at 1.5 and 2.5, and their weights are 0.3 and 0.7.
  const double wx[2] = {xa + dx - xp, xp - xa}, wy[2] = {ya + dy - yp, yp - ya}, wz[2] = {zb - z, z - za};
  double s = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) s += a(ixm + i, iym + j, izm + k) * wx[i] * wy[j] * wz[k];
  return s / (dx * dy * (zb - za));
}

double a_i2(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double xl = x - (g.ix0 + 0.5) * grid.dx, yl = y - (g.iy0 + 0.5) * grid.dy;
  // Holding the middle cell to 0..nx-1 keeps the window ixc-1..ixc+1 within the single ghost
  // layer.
  const int ixc = std::clamp(nint(xl / grid.dx), 0, nx - 1);
  const int iyc = ny == 1 ? 0 : std::clamp(nint(yl / grid.dy), 0, ny - 1);
  const double xi = (xl - ixc * grid.dx) / grid.dx, eta = (yl - iyc * grid.dy) / grid.dy;
  const int izc = std::clamp(centre_nearest(z, nz) - 1, 0, nz - 1);
  const double zeta = z - zl(1, izc), dzm = zl(1, izc) - zl(1, izc - 1), dzp = zl(1, izc + 1) - zl(1, izc);
  const FView<const double, 3> v(&a(ixc - 1, iyc - 1, izc - 1), Range{1, 3}, Range{1, 3}, Range{1, 3});
  // The window is strided like the block: gather it into a compact cube.
  double cube[27];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) cube[i + 3 * j + 9 * k] = a(ixc - 1 + i, iyc - 1 + j, izc - 1 + k);
  (void)v;
  const FView<const double, 3> c(cube, Range{1, 3}, Range{1, 3}, Range{1, 3});
  // The y extent of a block is ny + 2, so it is 3 exactly when ny = 1; the middle row is then the
  // owned row 0.
  return bnded_2order_interp(c, a.extent(2), xi, eta, zeta, dzm, dzp);
}

double a_i3(double x, double y, double z, const FView<const double, 3>& a, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double xl = x - (g.ix0 + 0.5) * grid.dx, yl = y - (g.iy0 + 0.5) * grid.dy;
  // First of four cells, chosen so that the point falls between the second and third: xl/dx = 2.2
  // gives cells 1..4 and xi = -0.3. The clamp keeps ixs + 3 at most nx and needs nx of at least 2
  // for its bounds to be in order.
  const int ixs = std::clamp(nint(xl / grid.dx - 1.5), -1, nx - 3);
  const double xi = (xl - (ixs + 1.5) * grid.dx) / grid.dx;
  int iys = 0;
  double eta = 0;
  if (ny > 1) {
    iys = std::clamp(nint(yl / grid.dy - 1.5), -1, ny - 3);
    eta = (yl - (iys + 1.5) * grid.dy) / grid.dy;
  }
  // One off for the count from layer -1 and one more to start a layer below the interval that
  // holds z.
  const int izs = std::clamp(centre_below(z, nz) - 2, -1, nz - 3);
  // Offset from the wall between the two central layers, in units of the distance between their
  // centres.
  const double zeta = (z - zl(0, izs + 2)) / (zl(1, izs + 2) - zl(1, izs + 1));
  const int nyv = ny > 1 ? 4 : 1;
  double cube[64];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < nyv; ++j)
      for (int i = 0; i < 4; ++i) cube[i + 4 * j + 16 * k] = a(ixs + i, iys + j, izs + k);
  const FView<const double, 3> c(cube, Range{1, 4}, Range{1, 4}, Range{1, 4});
  return bnded_3order_interp(c, a.extent(2), xi, eta, zeta);
}

void advect_field(const FView<double, 4>& a, const FView<const double, 5>& u, int nx, int ny, int nz, int nb,
                  double dt, int iord) {
  const geominfo& g = grid.gl;
  check_layout(a, scalar_layout(g), "advect_field");
  // New values collect here because old is a view of a itself: writing into a at once would change
  // the stencils of later cells.
  FArray<double, 3> work(Range{-1, nx}, Range{-1, ny}, Range{-1, nz});
  double sumchange = 0;
  for (int ib = 1; ib <= nb; ++ib) {
    const FView<const double, 3> old(&a(-1, -1, -1, ib), Range{-1, nx}, Range{-1, ny}, Range{-1, nz});
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        const double x = (g.ix0 + ix + 0.5) * grid.dx, z = grid.zl(1, iz);
        // On curved grids x, and on spherical ones y too, is an angle; these factors turn a
        // velocity into an angular rate. They are taken at the arrival point and kept for the
        // whole trace.
        double xfac = 1, yfac = 1;
        if (control.spherical) {
          const double r = z + grid.r_cmb;
          xfac = 1 / r;
          yfac = 1 / (r * std::sin(grid.theta0 + x));
        } else if (control.cylindrical) {
          xfac = 1 / (z + grid.r_cmb);
        }
        for (int iy = 0; iy < ny; ++iy) {
          const double y = (g.iy0 + iy + 0.5) * grid.dy;
          std::array<double, 3> k1, k2, k3, k4;
          auto moved = [&](const std::array<double, 3>& v, double tau, std::array<double, 3>& out) {
            v_i(x - tau * xfac * v[0], y - tau * yfac * v[1], z - tau * v[2], ib, u, nx, ny, nz, nb, out);
          };
          v_i(x, y, z, ib, u, nx, ny, nz, nb, k1);
          moved(k1, dt / 2, k2);
          moved(k2, dt / 2, k3);
          moved(k3, dt, k4);
          std::array<double, 3> vm;
          // Classical Runge-Kutta weights 1/6, 1/3, 1/3, 1/6. The velocity field is held fixed
          // over the step, so the stages differ only in position.
          for (int c = 0; c < 3; ++c) vm[c] = (k1[c] + 2 * k2[c] + 2 * k3[c] + k4[c]) / 6;
          const double xd = x - dt * xfac * vm[0], yd = y - dt * yfac * vm[1], zd = z - dt * vm[2];
          double v;
          switch (iord) {
            case 1:
              v = a_i1(xd, yd, zd, old, nx, ny, nz);
              break;
            case 2:
              v = a_i2(xd, yd, zd, old, nx, ny, nz);
              break;
            case 3:
              v = a_i3(xd, yd, zd, old, nx, ny, nz);
              break;
            default:
              ORV_FAIL(collective, "v_advection:invalid iord");
          }
          work(ix, iy, iz) = v;
          // Weighted by cell volume, so that the global sum divided by gvolume is the change of
          // the mean.
          sumchange += (v - old(ix, iy, iz)) * g.dvol(ix, iy, iz);
        }
      }
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) a(ix, iy, iz, ib) = work(ix, iy, iz);
  }
  grsum(&sumchange, 1, g);
  console::line("Advection error dTmean/dt = ", sumchange / g.gvolume / dt);
}

}  // namespace orv
