/*
 * Measures how strongly the flow stretches material in each cell. The staggered velocity gradient
 * is computed first and brought to the cell centre; its product with its own transpose goes to
 * LAPACK, and the largest eigenvalue becomes the cell value. Sums and maxima are combined over the
 * processes after the cell loop, so every process must reach those reductions.
 */
#include "diagnostics/lyapunov.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/lapack.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "rheology/strain_rate.hpp"
#include "state/control.hpp"

namespace orv {

double lyapunov_of_gradient(const double d[3][3], int ix, int iy, int iz, int ib) {
  // d d^T, symmetric, so its column-major storage is the same as row-major.
  double a[9];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) a[i + 3 * k] = d[i][0] * d[k][0] + d[i][1] * d[k][1] + d[i][2] * d[k][2];
  const int n = 3, lwork = 50;
  double valr[3], vali[3], work[50], vl[1], vr[1];
  int info = 0;
  // No eigenvectors are requested, so vl and vr are not referenced and one element each is enough;
  // work must hold at least 3n = 9 numbers. The call overwrites a.
  dgeev_("N", "N", &n, a, &n, valr, vali, vl, &n, vr, &n, work, &lwork, &info);
  // Only this process may meet a failure: it takes every process down.
  if (info < 0) ORV_FAIL(local, "sgeev: illegal value");
  if (info > 0) ORV_FAIL(local, "sgeev: failed");
  // In exact arithmetic a real symmetric matrix has only real eigenvalues. An imaginary part is
  // reported, and the run goes on with the real parts.
  if (vali[0] != 0 || vali[1] != 0 || vali[2] != 0) {
    console::line(console::each_always, "WARNING: sgeev-imaginary eigenvalue, cell", ix, iy, iz, ib);
    console::line(console::each_always, "Real eigenvalues=", valr[0], valr[1], valr[2]);
    console::line(console::each_always, "Imag eigenvalues=", vali[0], vali[1], vali[2]);
    console::line(console::each_always, "info=", info);
    console::flush(console::each_always);
  }
  // For a single shear d[0][2] = 2 the product holds only a[0] = 4, so the eigenvalues are 4, 0
  // and 0 and the result is 4, the shear rate squared.
  return std::max({valr[0], valr[1], valr[2]});
}

void lyapunov(FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g, FView<double, 4> lyap) {
  check_layout(u, vp_layout(nx, ny, nz, nb), "lyapunov");
  check_layout(lyap, scalar_layout(nx, ny, nz, nb), "lyapunov");
  FArray<double, 6> dv(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 3}, Range{1, 3});
  calc_velgradient(u, dv.view(), g);

  double lsum = 0;
  // Every cell value is a square up to rounding; the lowest real lets the
  // maximum be whatever the cells give.
  double lmax = std::numeric_limits<double>::lowest();
  for (int ib = 1; ib <= nb; ++ib)
    for (int ix = 0; ix < nx; ++ix)
      for (int iy = 0; iy < ny; ++iy)
        for (int iz = 0; iz < nz; ++iz) {
          auto v = [&](int i, int j, int k, int a, int b) { return dv(i, j, k, ib, a, b); };
          double d[3][3];
          for (int i = 1; i <= 3; ++i) d[i - 1][i - 1] = v(ix, iy, iz, i, i);
          // Off-diagonal pairs live on cell edges: the mean of the four
          // edges around the cell centre.
          for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}})
            d[a - 1][b - 1] = 0.25 * (v(ix, iy, iz, a, b) + v(ix + 1, iy, iz, a, b) + v(ix, iy + 1, iz, a, b) +
                                      v(ix + 1, iy + 1, iz, a, b));
          // The x-z pair lies on edges parallel to y, hence the neighbours in x and z. Both orders
          // are averaged because the gradient itself need not be symmetric.
          for (auto [a, b] : {std::pair{1, 3}, std::pair{3, 1}})
            d[a - 1][b - 1] = 0.25 * (v(ix, iy, iz, a, b) + v(ix + 1, iy, iz, a, b) + v(ix, iy, iz + 1, a, b) +
                                      v(ix + 1, iy, iz + 1, a, b));
          for (auto [a, b] : {std::pair{2, 3}, std::pair{3, 2}})
            d[a - 1][b - 1] = 0.25 * (v(ix, iy, iz, a, b) + v(ix, iy + 1, iz, a, b) + v(ix, iy, iz + 1, a, b) +
                                      v(ix, iy + 1, iz + 1, a, b));
          const double e1 = lyapunov_of_gradient(d, ix, iy, iz, ib);
          lyap(ix, iy, iz, ib) = e1;
          // The volume weight makes the mean independent of uneven cell sizes once the global sum
          // is divided by the total volume.
          lsum += e1 * g.dvol(ix, iy, iz);
          lmax = std::max(lmax, e1);
        }
  grsum(&lsum, 1, g);
  grhigh(&lmax, 1, g);
  const double lmean = lsum / g.gvolume;
  console::line("  Lyapunov exponents, mean and maximum: ", lmean, lmax);
}

}  // namespace orv
