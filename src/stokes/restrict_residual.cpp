/*
 * Averages a fine residual onto the next coarser grid. res_to_coarse checks both layouts, then
 * either applies the fixed factor-2 kernel in place, when the process counts agree, or gathers the
 * fine field onto the coarse level's processes and applies the general kernel with the weights of
 * fill_r. Both kernels clear rc first, average momentum with weights that sum to 1 and continuity
 * by cell volume, and book their time under the same entry. They read fine values at index -1 and,
 * on the plus side, at nx+1 and ny+1, so the ghost layer of rf must be filled beforehand.
 */
#include "stokes/restrict_residual.hpp"

#include "parallel/field_transfer.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "parallel/field_layout.hpp"

namespace orv {

void res_to_coarse(FView<const double, 5> rf, const geominfo& gf0, const geominfo& gf1, int nxf, int nyf,
                   int nzf, int nbf, FView<double, 5> rc, const geominfo& gc, int nxc, int nyc, int nzc,
                   int nbc) {
  check_layout(rf, vp_layout(nxf, nyf, nzf, nbf), "res_to_coarse");
  check_layout(rc, vp_layout(nxc, nyc, nzc, nbc), "res_to_coarse");
  // Equal counts lead to the kernel that takes its factor as 2 in every direction that is not
  // flat, without looking at the fine sizes; gf1 is not touched on this path.
  if (gc.nnodes == gf0.nnodes) {
    res_to_coarse_ncpusamev(rf, nxf, nyf, nzf, nbf, rc, nxc, nyc, nzc, gf0, gc);
    return;
  }
  // The coarse level runs on fewer processes: gather the fine residual of
  // the region each coarse process will own, then restrict it there.
  FArray<double, 5> rtmp(vp_layout(gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn));
  // The general kernel reads rows -1 and the plus-side rows of rtmp too, so the gather has to
  // deliver more than the owned cells.
  field_to_fewer_cpus(rf, 1, gf0, rtmp, gf1);
  res_to_coarse_ncpusame(rtmp.view(), gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn, rc, nxc, nyc, nzc, gf1, gc);
}

// Each weight is the product of three one-dimensional rows times 0.125. Every row sums to 2 over
// the offsets the kernel visits, so the weights of a momentum component sum to 0.125 x 2 x 2 x 2 =
// 1 and a constant residual keeps its value.
void fill_r(FView<double, 4> r, int xr, int yr, int zr) {
  const int fac[3] = {xr, yr, zr};
  // One-dimensional rows by offset -1, 0, +1: full weighting along the
  // velocity's own direction, the plain mean of the two fine cells across it;
  // a direction that is not coarsened contributes its offset 0 only.
  auto row = [&](int d, bool along, int s) {
    // Returned for every offset, but the kernel's loops visit offset 0 alone in such a direction;
    // the 2.0 stands in for the row sum of a coarsened one.
    if (fac[d] == 1) return 2.0;
    if (along) return s == 0 ? 1.0 : 0.5;
    return s == -1 ? 0.0 : 1.0;
  };
  // For factors 2, 2, 2 and c = 1 the weight is 0.125 at sx = 0 and 0.0625 at sx = -1 and +1, for
  // sy and sz in 0 and 1, which are the numbers written out in the fixed kernel. With yr = 1 they
  // become 0.25 and 0.125, as in its 2-D branch.
  for (int c = 1; c <= 4; ++c)
    for (int sz = -1; sz <= 1; ++sz)
      for (int sy = -1; sy <= 1; ++sy)
        for (int sx = -1; sx <= 1; ++sx)
          r(sx, sy, sz, c) = 0.125 * row(0, c == 1, sx) * row(1, c == 2, sy) * row(2, c == 3, sz);
}

void res_to_coarse_ncpusame(FView<const double, 5> rf, int nxf, int nyf, int nzf, int nb, FView<double, 5> rc,
                            int nxc, int nyc, int nzc, const geominfo& gf, const geominfo& gc) {
  const double t0 = dclock();
  // Integer division: the fine sizes must be exact multiples of the coarse ones, both counted per
  // process in the same layout. A flat direction has one cell on both levels and gives factor 1.
  const int xr = nxf / nxc, yr = nyf / nyc, zr = nzf / nzc;
  FArray<double, 4> r(Range{-1, 1}, Range{-1, 1}, Range{-1, 1}, Range{1, 4});
  fill_r(r.view(), xr, yr, zr);
  rc.fill(0.0);
  // x and y run one past the last cell to include the plus-side wall face; with factor 2, ixc =
  // nxc reads up to fine index nxf + 1, the last row of the layout. z stops at nzc - 1.
  for (int ib = 1; ib <= nb; ++ib)
    for (int izc = 0; izc <= nzc - 1; ++izc)
      for (int iyc = 0; iyc <= nyc; ++iyc)
        for (int ixc = 0; ixc <= nxc; ++ixc)
          for (int c = 1; c <= 3; ++c) {
            double sum = 0.0;
            // The bounds follow from the factor: 2 gives offsets -1 to 1, and 1 gives offset 0
            // only.
            for (int sz = 1 - zr; sz <= zr - 1; ++sz)
              for (int sy = 1 - yr; sy <= yr - 1; ++sy)
                for (int sx = 1 - xr; sx <= xr - 1; ++sx)
                  sum += r(sx, sy, sz, c) * rf(xr * ixc + sx, yr * iyc + sy, zr * izc + sz, ib, c);
            rc(ixc, iyc, izc, ib, c) = sum;
          }
  // Continuity: the volume-weighted mean of the fine cells of each interior
  // coarse cell.
  for (int ib = 1; ib <= nb; ++ib)
    for (int izc = 0; izc < nzc; ++izc)
      for (int iyc = 0; iyc < nyc; ++iyc)
        for (int ixc = 0; ixc < nxc; ++ixc) {
          double sum = 0.0;
          for (int e = 0; e < zr; ++e)
            for (int b = 0; b < yr; ++b)
              for (int a = 0; a < xr; ++a) {
                const int i = xr * ixc + a, j = yr * iyc + b, k = zr * izc + e;
                sum += gf.dvol(i, j, k) * rf(i, j, k, ib, 4);
              }
          // Dividing by the coarse volume keeps the volume integral: eight fine cells of volume 1
          // with residual 3 sum to 24, and a coarse volume of 8 gives 3 again.
          rc(ixc, iyc, izc, ib, 4) = sum / gc.dvol(ixc, iyc, izc);
        }
  timing_add(timing_t::tocoarse, t0);
}

void res_to_coarse_ncpusamev(FView<const double, 5> rf, int nxf, int nyf, int nzf, int nb, FView<double, 5> rc,
                             int nxc, int nyc, int nzc, const geominfo& gf, const geominfo& gc) {
  (void)nxf;
  (void)nyf;
  (void)nzf;
  const double t0 = dclock();
  // Entries the loops below do not reach, such as the ghost rows and the flat direction's momentum
  // in 2-D, keep this zero.
  rc.fill(0.0);
  const FArray<double, 3>& vf = gf.dvol;
  const FArray<double, 3>& vc = gc.dvol;
  if (!control.twod_xz && !control.twod_yz) {
    for (int ib = 1; ib <= nb; ++ib)
      for (int izc = 0; izc <= nzc - 1; ++izc) {
        const int k = 2 * izc;
        for (int iyc = 0; iyc <= nyc; ++iyc) {
          const int j = 2 * iyc;
          for (int ixc = 0; ixc <= nxc; ++ixc) {
            const int i = 2 * ixc;
            double sx = 0.0, sy = 0.0;
            for (int e = 0; e <= 1; ++e)
              for (int b = 0; b <= 1; ++b) {
                // Full weighting along x and the mean of the four fine faces across it: 4 x (0.125
                // + 2 x 0.0625) = 1. The line for sy does the same along y.
                sx += 0.125 * rf(i, j + b, k + e, ib, 1) +
                      0.0625 * (rf(i - 1, j + b, k + e, ib, 1) + rf(i + 1, j + b, k + e, ib, 1));
                sy += 0.125 * rf(i + b, j, k + e, ib, 2) +
                      0.0625 * (rf(i + b, j - 1, k + e, ib, 2) + rf(i + b, j + 1, k + e, ib, 2));
              }
            rc(ixc, iyc, izc, ib, 1) = sx;
            rc(ixc, iyc, izc, ib, 2) = sy;
            // On the extra plus-side row only the x and y faces are wanted; z momentum and
            // continuity belong to coarse cells, and there is no interior coarse cell here to
            // supply a volume.
            if (ixc == nxc || iyc == nyc) continue;
            double sz = 0.0, sc = 0.0;
            for (int b = 0; b <= 1; ++b)
              for (int a = 0; a <= 1; ++a) {
                // z momentum is weighted along k, so at izc = 0 it reads the ghost row k = -1.
                sz += 0.125 * rf(i + a, j + b, k, ib, 3) +
                      0.0625 * (rf(i + a, j + b, k - 1, ib, 3) + rf(i + a, j + b, k + 1, ib, 3));
                for (int e = 0; e <= 1; ++e) sc += vf(i + a, j + b, k + e) * rf(i + a, j + b, k + e, ib, 4);
              }
            rc(ixc, iyc, izc, ib, 3) = sz;
            rc(ixc, iyc, izc, ib, 4) = sc / vc(ixc, iyc, izc);
          }
        }
      }
  } else {
    // One flat direction: the x-z plane (y flat) or the y-z plane (x flat).
    // `h` is the coarsened horizontal direction; its velocity is component ch.
    const bool xz = control.twod_xz;
    // The other horizontal component is not computed in this branch and stays at the zero set
    // above.
    const int ch = xz ? 1 : 2;
    const int nhc = xz ? nxc : nyc;
    auto at = [&](int h, int k, int ib, int c) { return xz ? rf(h, 0, k, ib, c) : rf(0, h, k, ib, c); };
    auto fvol = [&](int h, int k) { return xz ? vf(h, 0, k) : vf(0, h, k); };
    for (int ib = 1; ib <= nb; ++ib)
      for (int izc = 0; izc <= nzc - 1; ++izc) {
        const int k = 2 * izc;
        for (int ihc = 0; ihc <= nhc; ++ihc) {
          const int h = 2 * ihc;
          double sh = 0.0;
          // Only two fine faces lie across the direction now instead of four, so the weights are
          // twice those of the 3-D branch: 2 x (0.25 + 2 x 0.125) = 1.
          for (int e = 0; e <= 1; ++e)
            sh += 0.25 * at(h, k + e, ib, ch) + 0.125 * (at(h - 1, k + e, ib, ch) + at(h + 1, k + e, ib, ch));
          double& dh = xz ? rc(ihc, 0, izc, ib, ch) : rc(0, ihc, izc, ib, ch);
          dh = sh;
          // As in 3-D, the last row has a horizontal face but no cell, so it ends here.
          if (ihc == nhc) continue;
          double sz = 0.0, sc = 0.0;
          for (int a = 0; a <= 1; ++a) {
            sz += 0.25 * at(h + a, k, ib, 3) + 0.125 * (at(h + a, k - 1, ib, 3) + at(h + a, k + 1, ib, 3));
            for (int e = 0; e <= 1; ++e) sc += fvol(h + a, k + e) * at(h + a, k + e, ib, 4);
          }
          const double cv = xz ? vc(ihc, 0, izc) : vc(0, ihc, izc);
          (xz ? rc(ihc, 0, izc, ib, 3) : rc(0, ihc, izc, ib, 3)) = sz;
          (xz ? rc(ihc, 0, izc, ib, 4) : rc(0, ihc, izc, ib, 4)) = sc / cv;
        }
      }
  }
  timing_add(timing_t::tocoarse, t0);
}

}  // namespace orv
