/*
 * Advances the deformation matrix held in each tracer record by one time step and sums up how
 * strongly the tracers are stretched. shear_tracers hands over to shear_tracers3d, which computes
 * the velocity gradient field once and then takes the records one at a time: interpolate the
 * gradient at the tracer, turn it to Cartesian axes in spherical runs, update the matrix, find its
 * largest squared stretch and write it back. Tracer positions are read but not changed. The matrix
 * must start from the identity that reset_tracer_strain writes, because every step multiplies the
 * previous value.
 */
#include "tracers/tracer_strain.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/lapack.hpp"
#include "parallel/message.hpp"
#include "rheology/strain_rate.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Fractions of a point between two positions along one axis.
struct Weights {
  double w0, w1;
};
// The weights sum to 1. A point outside p0..p1 gets one negative weight, which extrapolates
// linearly; p0 and p1 must differ.
Weights along(double p, double p0, double p1) {
  const double s = (p - p0) / (p1 - p0);
  return {1.0 - s, s};
}

// Trilinear value of element (a, b) of dv from index (i, j, k) and its
// successors with the axis weights.
double trilinear(FView<const double, 6> dv, int a, int b, int blk, int i, int j, int k, Weights wx, Weights wy,
                 Weights wz) {
  const double fx[2] = {wx.w0, wx.w1}, fy[2] = {wy.w0, wy.w1}, fz[2] = {wz.w0, wz.w1};
  double s = 0;
  for (int dk = 0; dk < 2; ++dk)
    for (int dj = 0; dj < 2; ++dj)
      for (int di = 0; di < 2; ++di) s += dv(i + di, j + dj, k + dk, blk, a, b) * fx[di] * fy[dj] * fz[dk];
  return s;
}

// The frame change of a spherical gradient to Cartesian axes: columns
// e_theta, e_phi, e_r of the first Yin-Yang block; the second block's
// frame is (-e_theta, e_r, e_phi).
Mat3 spherical_frame(double x, double y, int global_block) {
  const double th = x + grid.theta0, ph = y + grid.phi0;
  const double ct = std::cos(th), st = std::sin(th), cp = std::cos(ph), sp = std::sin(ph);
  // At th = pi/2 and ph = 0 these are et = (0, 0, -1), ep = (0, 1, 0) and er = (1, 0, 0).
  const double et[3] = {ct * cp, ct * sp, -st}, ep[3] = {-sp, cp, 0.0}, er[3] = {st * cp, st * sp, ct};
  Mat3 t{};
  for (int i = 1; i <= 3; ++i) {
    if (global_block == 2) {
      at(t, i, 1) = -et[i - 1];
      at(t, i, 2) = er[i - 1];
      at(t, i, 3) = ep[i - 1];
    } else {
      at(t, i, 1) = et[i - 1];
      at(t, i, 2) = ep[i - 1];
      at(t, i, 3) = er[i - 1];
    }
  }
  return t;
}

// Slot offsets from defpos zeroed in two-dimensional runs: the y row and
// column of G (x-z runs), the x row and column (y-z runs).
constexpr int offsets_xz[5] = {1, 3, 4, 5, 7};
// Offsets run down the columns: 0 to 2 are column 1, while 3 and 6 are the rest of row 1.
constexpr int offsets_yz[5] = {0, 1, 2, 3, 6};

}  // namespace

Mat3 interp_vgrad(double x, double y, double z, FView<const double, 6> dv, int b, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const double sx = (x - g.x0) / grid.dx, sy = (y - g.y0) / grid.dy;
  // With nx = 8, a point on the far face (sx = 8) is limited to ixf = 7 and gets face weights 0
  // and 1. At sx = 0.3 the centre index is -1, so ghost centre -1 weighs 0.2 and centre 0 weighs
  // 0.8.
  const int ixf = std::min(static_cast<int>(std::floor(sx)), nx - 1), ixc = static_cast<int>(std::floor(sx - 0.5));
  const int iyf = std::min(static_cast<int>(std::floor(sy)), ny - 1), iyc = static_cast<int>(std::floor(sy - 0.5));
  int izw = 0, izc = -1;
  for (int k = 0; k < nz; ++k)
    if (zl(0, k) < z) izw = k;
  for (int k = -1; k <= nz - 2; ++k)
    if (zl(1, k) < z) izc = k;
  // Must come before dv is read: it keeps ixc + 1 and iyc + 1 within the single ghost layer. With
  // nx = 8, sx from -0.5 to just under 8.5 passes.
  if (ixc < -1 || ixc > nx - 1 || iyc < -1 || iyc > ny - 1) {
    console::line(console::each_always, "Out of range in interp_vgradient", ixf, ixc, iyf, iyc, izw, izc);
    console::line(console::each_always, "   tracer xyz = ", x, y, z);
    ORV_FAIL(local, "Out of range in interp_vgradient");
  }
  // Axis weights at faces and centres of x and y, walls and centres of z.
  const Weights xf = along(x, g.x0 + ixf * grid.dx, g.x0 + (ixf + 1) * grid.dx);
  const Weights xc = along(x, g.x0 + (ixc + 0.5) * grid.dx, g.x0 + (ixc + 1.5) * grid.dx);
  const Weights yf = along(y, g.y0 + iyf * grid.dy, g.y0 + (iyf + 1) * grid.dy);
  const Weights yc = along(y, g.y0 + (iyc + 0.5) * grid.dy, g.y0 + (iyc + 1.5) * grid.dy);
  const Weights zw = along(z, zl(0, izw), zl(0, izw + 1));
  const Weights zc = along(z, zl(1, izc), zl(1, izc + 1));
  Mat3 l{};
  // Diagonal elements sit at cell centres. An off-diagonal element (p, q) sits on faces along axes
  // p and q and on centres along the third, hence the different weights below.
  for (int a = 1; a <= 3; ++a) at(l, a, a) = trilinear(dv, a, a, b, ixc, iyc, izc, xc, yc, zc);
  for (auto [p, q] : {std::pair{1, 2}, std::pair{2, 1}}) at(l, p, q) = trilinear(dv, p, q, b, ixf, iyf, izc, xf, yf, zc);
  for (auto [p, q] : {std::pair{1, 3}, std::pair{3, 1}}) at(l, p, q) = trilinear(dv, p, q, b, ixf, iyc, izw, xf, yc, zw);
  for (auto [p, q] : {std::pair{2, 3}, std::pair{3, 2}}) at(l, p, q) = trilinear(dv, p, q, b, ixc, iyf, izw, xc, yf, zw);
  return l;
}

void reset_tracer_strain(TracerStore& ts, int i, int ib) {
  if (!tracerstuff.tracers_strain) return;
  const Mat3 id = identity3();
  std::copy(id.begin(), id.end(), &ts.tra(tracerstuff.defpos, i, ib));
}

void shear_tracers(TracerStore& ts, double dt, FView<const double, 5> v, int nx, int ny, int nz, int nb,
                   const geominfo& g) {
  shear_tracers3d(ts, dt, v, nx, ny, nz, nb, g);
}

void shear_tracers3d(TracerStore& ts, double dt, FView<const double, 5> v, int nx, int ny, int nz, int nb,
                     const geominfo& g) {
  const int defpos = tracerstuff.defpos;
  FArray<double, 6> dv(std::array<Range, 6>{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 3},
                                            Range{1, 3}});
  calc_velgradient(v, dv.view(), g);
  const FView<const double, 6> dvc = dv.view();
  double emax = 0, fsum = 0;
  const double h = 0.5 * dt;
  for (int b = 1; b <= nb; ++b)
    for (int it = 1; it <= ts.ntrl(b); ++it) {
      double* rec = ts.record(it, b);
      Mat3 l = interp_vgrad(rec[0], rec[1], rec[2], dvc, b, nx, ny, nz);
      if (control.spherical) {
        // T is orthonormal, so T L T^T changes only the axes of L and keeps its trace. The local
        // axes turn with position, so this comes before L acts on the stored matrix.
        const Mat3 t = spherical_frame(rec[0], rec[1], g.ib0 + b);
        l = matmul3_bt(matmul3(t, l), t);
      }
      // For a pure stretching rate of 1 and dt = 0.1 the factor is 1.05 / 0.95 = 1.1053, against
      // exp(0.1) = 1.1052. The step must stay small, since I - hL becomes singular when h times an
      // eigenvalue of L reaches 1.
      Mat3 a = identity3(), bm = identity3();
      for (int k = 0; k < 9; ++k) {
        a[k] -= h * l[k];
        bm[k] += h * l[k];
      }
      Mat3 ainv{};
      mat3x3inv(a, ainv);
      Mat3 gold{};
      std::copy(rec + defpos - 1, rec + defpos + 8, gold.begin());
      Mat3 gnew = matmul3(matmul3(ainv, bm), gold);
      if (control.twod_xz)
        for (int o : offsets_xz) gnew[o] = 0.0;
      else if (control.twod_yz)
        for (int o : offsets_yz) gnew[o] = 0.0;
      Mat3 s = matmul3_bt(gnew, gnew);
      // dgeev_ overwrites s, so the warning below prints this copy.
      const Mat3 smat = s;
      const int n = 3, lwork = 20;
      double wr[3], wi[3], vl[9], work[20];
      Mat3 vr{};
      int info = 0;
      dgeev_("N", "V", &n, s.data(), &n, wr, wi, vl, &n, vr.data(), &n, work, &lwork, &info);
      if (info < 0) ORV_FAIL(local, "sgeev: illegal value");
      if (info > 0) ORV_FAIL(local, "sgeev: failed");
      if (wi[0] != 0.0 || wi[1] != 0.0 || wi[2] != 0.0)
        console::text(console::each_always,
                      free_line("WARNING: sgeev-imaginary eigenvalue, tracer#", it) + free_line("M=") +
                          matrix_rows(gnew) + free_line("MMT=") + matrix_rows(smat) +
                          free_line("Real eigenvalues=", wr[0], wr[1], wr[2]) +
                          free_line("Imag eigenvalues=", wi[0], wi[1], wi[2]) + free_line("Eigenvectors=") +
                          matrix_rows(vr) + free_line("info=", info));
      // The eigenvalues are squared stretches: a matrix diag(2, 1, 0.5) gives e1 = 4, which adds
      // 0.602 to fsum. A matrix left at zero would give e1 = 0 and turn the sum into minus
      // infinity.
      const double e1 = std::max({wr[0], wr[1], wr[2]});
      emax = std::max(emax, e1);
      fsum += std::log10(e1);
      // By now e1 has entered emax and fsum, so a skipped tracer still counts in the summary while
      // its record keeps the previous matrix.
      if (e1 > 1e38) continue;  // a runaway stretch: the step is not applied
      std::copy(gnew.begin(), gnew.end(), rec + defpos - 1);
    }
  if (tracerstuff.trastrain_diagnostics) {
    grhigh(&emax, 1, g);
    grsum(&fsum, 1, g);
    double ntotal = 0;
    // ntrg already counts the tracers of all processes, so the total needs no reduction of its
    // own, but ntrg must be up to date with ntrl for the mean to hold.
    for (int ib = ts.ntrg.lbound(1); ib <= ts.ntrg.ubound(1); ++ib) ntotal += ts.ntrg(ib);
    const double fmean = ntotal > 0 ? fsum / ntotal : 0.0;
    console::form("(a,2(1pe12.4))", " Tracer stretching f_mean, f_max =", fmean, std::log10(emax));
  } else {
    console::text(" Tracer stretching diagnostics switched off\n");
  }
}

}  // namespace orv
