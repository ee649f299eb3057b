/*
 * Averages fine-level density and face conductivities onto the next coarser multigrid level.
 * rho_to_coarse and tcond_to_coarse compare process counts: if these agree, the matching _ncpusame
 * kernel works directly on the fine field; otherwise field_to_fewer_cpus first moves it into a
 * temporary array in the layout of gf1. The density kernel ends by filling ghosts, whereas the
 * conductivity kernel computes its upper boundary faces from fine values.
 */
#include "multigrid/coarse_coefficients.hpp"

#include <algorithm>

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_transfer.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"

namespace orv {

void rho_to_coarse_ncpusame(const FView<const double, 4>& rf, int nxf, int nyf, int nzf, int nb,
                            const FView<double, 4>& rc, int nxc, int nyc, int nzc, const geominfo& gc) {
  check_layout(rf, scalar_layout(nxf, nyf, nzf, nb), "rho_to_coarse");
  check_layout(rc, scalar_layout(nxc, nyc, nzc, nb), "rho_to_coarse");
  const int xfac = nxf / nxc, yfac = nyf / nyc, zfac = nzf / nzc;
  rc.fill(1.0);
  for (int b = 1; b <= nb; ++b)
    for (int kc = 0; kc < nzc; ++kc) {
      // With factor 1 the first and last index coincide and a fine cell enters the sum twice, so
      // 0.125 still gives a mean: for factors 2, 1, 2 four cells count twice. A factor above 2
      // would leave inner cells out.
      const int k0 = zfac * kc, k1 = k0 + zfac - 1;
      for (int jc = 0; jc < nyc; ++jc) {
        const int j0 = yfac * jc, j1 = j0 + yfac - 1;
        for (int ic = 0; ic < nxc; ++ic) {
          const int i0 = xfac * ic, i1 = i0 + xfac - 1;
          rc(ic, jc, kc, b) = 0.125 * (rf(i0, j0, k0, b) + rf(i1, j0, k0, b) + rf(i0, j1, k0, b) + rf(i1, j1, k0, b) +
                                       rf(i0, j0, k1, b) + rf(i1, j0, k1, b) + rf(i0, j1, k1, b) + rf(i1, j1, k1, b));
        }
      }
    }
  // Has to follow the loop, because the ghosts are derived from the coarse values just computed.
  scalar_sidesbcs(rc, gc, -1.0);
}

void rho_to_coarse(const FView<const double, 4>& rf, int nxf, int nyf, int nzf, int nbf, const geominfo& gf0,
                   const geominfo& gf1, const FView<double, 4>& rc, int nxc, int nyc, int nzc, int nbc,
                   const geominfo& gc) {
  if (gc.nnodes == gf0.nnodes) {
    rho_to_coarse_ncpusame(rf, nxf, nyf, nzf, nbf, rc, nxc, nyc, nzc, gc);
    return;
  }
  check_layout(rf, scalar_layout(nxf, nyf, nzf, nbf), "rho_to_coarse");
  FArray<double, 4> rtmp(scalar_layout(gf1));
  field_to_fewer_cpus(as_components(rf), 0, gf0, as_components(rtmp.view()), gf1);
  // The sizes must be those of gf1, since each process now holds a larger share. If 64 fine cells
  // in x move from 4 processes to 2, nxf is 16 but gf1.nxpn is 32; with nxc = 16 only the latter
  // gives the factor 2.
  rho_to_coarse_ncpusame(rtmp.view(), gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn, rc, nxc, nyc, nzc, gc);
}

void tcond_to_coarse_ncpusame(const FView<const double, 5>& kf, int nxf, int nyf, int nzf, int nb,
                              const FView<double, 5>& kc, int nxc, int nyc, int nzc) {
  const double t0 = dclock();
  check_layout(kf, halo_layout(nxf, nyf, nzf, nb, 0, 3), "tcond_to_coarse");
  check_layout(kc, halo_layout(nxc, nyc, nzc, nb, 0, 3), "tcond_to_coarse");
  kc.fill(0.0);
  const int nf[3] = {nxf, nyf, nzf};
  // Fine samples of coarse index I across a direction of fine size n: 2I
  // and 2I+1, capped at n, a repeated index once.
  struct Samples {
    int idx[2];
    int n;
  };
  // With n = 8, coarse index 3 samples 6 and 7, while index 4 would sample 8 and 9, both capped to
  // 8 and kept as one.
  auto across = [](int I, int n) {
    const int a = std::min(2 * I, n), b = std::min(2 * I + 1, n);
    return a == b ? Samples{{a, a}, 1} : Samples{{a, b}, 2};
  };
  // A coarse face lies in the plane of one fine face, so its normal direction needs a single
  // index.
  auto along = [](int I, int n) { return Samples{{std::min(2 * I, n), 0}, 1}; };
  for (int c = 1; c <= 3; ++c)
    for (int b = 1; b <= nb; ++b)
      for (int kc_ = 0; kc_ <= nzc; ++kc_) {
        const Samples sz = c == 3 ? along(kc_, nf[2]) : across(kc_, nf[2]);
        for (int jc = 0; jc <= nyc; ++jc) {
          const Samples sy = c == 2 ? along(jc, nf[1]) : across(jc, nf[1]);
          for (int ic = 0; ic <= nxc; ++ic) {
            const Samples sx = c == 1 ? along(ic, nf[0]) : across(ic, nf[0]);
            double sum = 0;
            for (int a = 0; a < sz.n; ++a)
              for (int q = 0; q < sy.n; ++q)
                for (int r = 0; r < sx.n; ++r) sum += kf(sx.idx[r], sy.idx[q], sz.idx[a], b, c);
            // Four samples give their mean. The factor stays 1/4 where capping leaves fewer, so
            // two samples of 3 give 1.5.
            kc(ic, jc, kc_, b, c) = 0.25 * sum;
          }
        }
      }
  timing_add(timing_t::tocoarse, t0);
}

void tcond_to_coarse(const FView<const double, 5>& kf, const geominfo& gf0, const geominfo& gf1, int nxf, int nyf,
                     int nzf, int nbf, const FView<double, 5>& kc, const geominfo& gc, int nxc, int nyc, int nzc,
                     int nbc) {
  if (gc.nnodes == gf0.nnodes) {
    tcond_to_coarse_ncpusame(kf, nxf, nyf, nzf, nbf, kc, nxc, nyc, nzc);
    return;
  }
  check_layout(kf, halo_layout(nxf, nyf, nzf, nbf, 0, 3), "tcond_to_coarse");
  FArray<double, 5> ktmp(multi_layout(gf1, 3));
  // The kernel also reads faces at index n, one past the last cell, which is why ktmp has a layout
  // with ghosts.
  field_to_fewer_cpus(kf, 0, gf0, ktmp, gf1);
  tcond_to_coarse_ncpusame(ktmp.view(), gf1.nxpn, gf1.nypn, gf1.nzpn, gf1.nbpn, kc, nxc, nyc, nzc);
}

}  // namespace orv
