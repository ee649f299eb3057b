/*
 * Compares, harmonic by harmonic in y, the temperature of one depth band with the composition of
 * another. The first routine turns composition into a 0/1 continent mask that can serve as c_corr.
 * The second expands each level in cosines and sines, sums over the processes, averages over each
 * band and combines the two. Both read only the ix = 0 plane of block 1.
 */
#include "diagnostics/correlation.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/grid.hpp"

namespace orv {

void composition_simplify_corr(FView<const double, 5> comp, FView<double, 4> c_corr, int nx, int ny, int nz, int nb) {
  check_layout(c_corr, scalar_layout(nx, ny, nz, nb), "composition_simplify_corr");
  const int arch = comppars.c_archean, cc = comppars.c_ccrust;
  const bool with_crust = contstuff.cont_crust;
  ORV_CHECK(arch >= 1 && (!with_crust || cc >= 1),
            "the continent composition fields are not in the registry");
  check_layout(comp, halo_layout(nx, ny, nz, nb, 0, comp.ubound(5)), "composition_simplify_corr");
  const int ix = 0;
  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy < ny; ++iy) {
      bool cont = comp(ix, iy, iz, 1, arch) >= 0.5;
      if (with_crust) cont = cont || comp(ix, iy, iz, 1, cc) >= 0.5;
      c_corr(ix, iy, iz, 1) = cont ? 1.0 : 0.0;
    }
}

void calc_corr_coeff(FView<const double, 4> temp, FView<const double, 4> c_corr, int nx, int ny, int nz, int nb,
                     FView<double, 1> at, FView<double, 1> bt, FView<double, 1> ac, FView<double, 1> bc, int n,
                     std::array<double, 2> z_temp, std::array<double, 2> z_comp, FView<double, 1> corr_tc,
                     const geominfo& g) {
  check_layout(temp, scalar_layout(nx, ny, nz, nb), "calc_corr_coeff");
  check_layout(c_corr, scalar_layout(nx, ny, nz, nb), "calc_corr_coeff");
  for (FView<double, 1> a : {at, bt, ac, bc, corr_tc}) {
    check_layout(a, {Range{0, n}}, "calc_corr_coeff");
    a.fill(0.0);
  }
  const int nztot = grid.nztot;
  // A level lies in a band when its bottom wall does: D - band(1) D <= z
  // <= D - band(2) D, D being the domain depth (1 in a non-dimensional run).
  const double depth = grid.zg(0, nztot) - grid.zg(0, 0);
  auto in_band = [&](int izg, const std::array<double, 2>& band) {
    const double z = grid.zg(0, izg) - grid.zg(0, 0);
    // With depth 1 and band {0.3, 0.1} this accepts 0.7 <= z <= 0.9: band[0] is the deeper edge,
    // and if it is smaller than band[1] no level qualifies.
    return depth - band[0] * depth <= z && z <= depth - band[1] * depth;
  };

  // Coefficients per harmonic and global level: (a_temp, b_temp, a_comp,
  // b_comp) of (k, izg) at 4 * (k + (n + 1) * izg).
  const std::size_t per_level = 4 * static_cast<std::size_t>(n + 1);
  // Sized for all global levels so that one sum merges the processes: each adds its own cells at
  // its own levels and leaves the rest zero.
  std::vector<double> coef(per_level * nztot, 0.0);
  const double ntot = grid.nytot;
  const double width = grid.domain_width(2);
  for (int k = 1; k <= n; ++k)
    for (int iz = 0; iz < nz; ++iz) {
      const int izg = g.iz0 + iz;
      if (!in_band(izg, z_temp) && !in_band(izg, z_comp)) continue;
      double* c = &coef[per_level * izg + 4 * static_cast<std::size_t>(k)];
      for (int iy = 0; iy < ny; ++iy) {
        const double t = temp(0, iy, iz, 1), m = c_corr(0, iy, iz, 1);
        // Phase at the cell centre, hence the 0.5: with four cells across the width, k = 1 gives
        // pi / 4 in the first cell.
        const double theta = 2 * std::numbers::pi * k * (g.iy0 + iy + 0.5) * grid.dy / width;
        c[0] += 2 * t * std::cos(theta) / ntot;
        c[1] += 2 * t * std::sin(theta) / ntot;
        c[2] += 2 * m * std::cos(theta) / ntot;
        c[3] += 2 * m * std::sin(theta) / ntot;
      }
    }
  grsum(coef.data(), static_cast<int>(coef.size()), g);

  const double absent = std::numeric_limits<double>::quiet_NaN();
  for (int k = 1; k <= n; ++k) {
    double zint_t = 0, zint_c = 0;
    for (int izg = 0; izg < nztot; ++izg) {
      const double* c = &coef[per_level * izg + 4 * static_cast<std::size_t>(k)];
      const double dz = grid.zg(0, izg + 1) - grid.zg(0, izg);
      // A level inside both bands counts for the temperature only. The dz weights keep thin levels
      // from counting as much as thick ones.
      if (in_band(izg, z_temp)) {
        at(k) += c[0] * dz;
        bt(k) += c[1] * dz;
        zint_t += dz;
      } else if (in_band(izg, z_comp)) {
        ac(k) += c[2] * dz;
        bc(k) += c[3] * dz;
        zint_c += dz;
      }
    }
    if (zint_t > 0) {
      at(k) /= zint_t;
      bt(k) /= zint_t;
    } else {
      // NaN marks a band that holds no level and carries into corr_tc(k), where a zero would read
      // as no correlation.
      at(k) = bt(k) = absent;
    }
    if (zint_c > 0) {
      ac(k) /= zint_c;
      bc(k) /= zint_c;
    } else {
      ac(k) = bc(k) = absent;
    }
    // Product of the two amplitudes and the cosine of their phase difference, not normalised: (2,
    // 0) with (3, 0) gives 6, with (0, 3) it gives 0.
    corr_tc(k) = at(k) * ac(k) + bt(k) * bc(k);
  }
}

}  // namespace orv
