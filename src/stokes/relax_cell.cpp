#include "stokes/relax_cell.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "multigrid/dense_lu.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"

namespace orv {

namespace {

// Stencil coefficient of each entry of the cell matrix: row k is the
// equation of unknown k (x faces, y faces, z faces, continuity), column j
// the unknown it multiplies.
constexpr int kCoef[7][7] = {{3, 5, 12, 10, 16, 14, 2},  {4, 3, 13, 11, 17, 15, 1}, {12, 10, 3, 7, 16, 14, 2},
                             {13, 11, 6, 3, 17, 15, 1}, {12, 10, 16, 14, 3, 9, 2},  {13, 11, 17, 15, 8, 3, 1},
                             {1, 2, 3, 4, 5, 6, 0}};

// Equation of each row, and the offset of the row's point from the cell.
constexpr int kEq[7] = {1, 1, 2, 2, 3, 3, 4};
constexpr int kOff[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}};

// Reciprocal condition estimate of the 7 x 7 matrix m after scaling each row,
// then each column, to a largest magnitude of 1 (0 for a zero row or column).
double equilibrated_rcond(const FArray<double, 2>& m) {
  FArray<double, 2> e(Range{1, 7}, Range{1, 7});
  for (int i = 1; i <= 7; ++i) {
    double big = 0.0;
    for (int j = 1; j <= 7; ++j) big = std::max(big, std::abs(m(i, j)));
    if (!(big > 0.0)) return 0.0;
    for (int j = 1; j <= 7; ++j) e(i, j) = m(i, j) / big;
  }
  for (int j = 1; j <= 7; ++j) {
    double big = 0.0;
    for (int i = 1; i <= 7; ++i) big = std::max(big, std::abs(e(i, j)));
    if (!(big > 0.0)) return 0.0;
    for (int i = 1; i <= 7; ++i) e(i, j) /= big;
  }
  FArray<int, 1> ipvt(Range{1, 7});
  FArray<double, 1> z(Range{1, 7});
  double rcond = 0.0;
  dgeco(e.view(), 7, ipvt.view(), rcond, z.view());
  return rcond;
}

// Builds the inverse cell matrix of cell (ix, iy, iz, ib) into minv(:, :, c).
void build_inverse(const CStencil& a, const geominfo& g, int nx, int ny, int nz, int ix, int iy, int iz, int ib,
                   const FView<double, 3>& minv, std::int64_t c) {
  const bool side_walls = !control.yinyang;
  const bool wall[6] = {ix == 0 && g.xmside && !bcs.x_periodic && side_walls,
                        ix == nx - 1 && g.xpside && !bcs.x_periodic && side_walls,
                        iy == 0 && g.ymside && !bcs.y_periodic && side_walls,
                        iy == ny - 1 && g.ypside && !bcs.y_periodic && side_walls,
                        iz == 0 && g.bot,
                        iz == nz - 1 && g.top};
  FArray<double, 2> m(Range{1, 7}, Range{1, 7});
  for (int r = 0; r < 7; ++r) {
    const int i = ix + kOff[r][0], j = iy + kOff[r][1], k = iz + kOff[r][2], e = kEq[r];
    // An inactive point (zero momentum diagonal, or a continuity row with no
    // coefficient) has nothing to relax: a unit row keeps the matrix regular.
    bool inactive = e < 4 ? a(3, i, j, k, ib, e) == 0.0 : true;
    if (e == 4)
      for (int n = 1; n <= 6; ++n) inactive = inactive && a(n, i, j, k, ib, 4) == 0.0;
    if ((r < 6 && wall[r]) || inactive) {
      m(r + 1, r + 1) = 1.0;
      continue;
    }
    for (int col = 0; col < 7; ++col)
      if (kCoef[r][col] != 0) m(r + 1, col + 1) = a(kCoef[r][col], i, j, k, ib, e);
  }
  FArray<int, 1> ipvt(Range{1, 7});
  FArray<double, 1> z(Range{1, 7});
  // The rows differ in scale by orders of magnitude (momentum rows scale
  // with the viscosity over the squared spacing, the continuity row with
  // the inverse spacing, boundary rows are unit rows), and the condition of
  // such a matrix says more about its scaling than about its singularity:
  // a strong lid makes a regular matrix look singular. The test takes the
  // condition of the matrix with its rows and then its columns scaled to a
  // largest entry of 1; the inverse is that of the matrix as built.
  const double rcond = equilibrated_rcond(m);
  double rcond_raw = 0.0;
  dgeco(m.view(), 7, ipvt.view(), rcond_raw, z.view());
  if (!(rcond >= std::numeric_limits<double>::epsilon()))
    ORV_FAIL(local, "ERROR in relax_cell: the matrix of cell " + std::to_string(ix) + "," + std::to_string(iy) + "," +
                std::to_string(iz) + " of block " + std::to_string(ib) + " (process " + std::to_string(g.me) +
                ") is singular: reciprocal condition estimate " + fformat("(1pe10.3,$)", rcond));
  for (int j = 1; j <= 7; ++j) {
    FArray<double, 1> e(Range{1, 7});
    e(j) = 1.0;
    dgesl(m.view(), 7, ipvt.view(), e.view(), 0);
    for (int i = 1; i <= 7; ++i) minv(i, j, c) = e(i);
  }
}

}  // namespace

void relax_cell(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a, int nx,
                int ny, int nz, int nb, int izmin, int izmax, bool relaxall, const FView<const bool, 4>& flags,
                const geominfo& g, const RelaxForm& form, const RelaxFactors& factors, CellSmoother& s,
                StokesScratch& scratch) {
  const double t0 = dclock();
  check_layout(u, vp_layout(nx, ny, nz, nb), "relax_cell");
  FArray<double, 5> res(vp_layout(nx, ny, nz, nb));

  // The kept inverses belong to one level and one viscosity field.
  const bool grid_changed = g.dx != s.dx_last || nx != s.nx_last || ny != s.ny_last || nz != s.nz_last;
  const std::int64_t ncells = static_cast<std::int64_t>(nx) * ny * nz * nb;
  if (grid_changed || s.first_time) {
    // The cells are numbered in 64 bits; the array's index range is not.
    ORV_CHECK(ncells <= std::numeric_limits<int>::max(),
              "too many cells on one process for the cell matrices: " + std::to_string(ncells));
    s.minv.deallocate();
    s.minv.allocate(Range{1, 7}, Range{1, 7}, Range{1, static_cast<int>(ncells)});
  }
  const bool redo = grid_changed || s.ivisc_flag != s.ivisc_last;
  s.first_time = false;
  s.ivisc_last = s.ivisc_flag;
  s.dx_last = g.dx;
  s.nx_last = nx;
  s.ny_last = ny;
  s.nz_last = nz;

  const int ncol = form.settings().iter.redblack ? 2 : 1;
  const double am = factors.alpha_mom, ac = factors.alpha_cont;
  const FView<double, 3> minv = s.minv.view();
  for (int irb = 0; irb < ncol; ++irb) {
    Norms4 rrms{}, rmax{};
    calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, form, scratch);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = izmin; iz <= izmax; ++iz)
        for (int iy = 0; iy <= ny - 1; ++iy)
          for (int ix = (iy + iz + irb) % ncol; ix <= nx - 1; ix += ncol) {
            if (ix < g.yy_ixmin(iy) || ix > g.yy_ixmax(iy)) continue;
            if (!relaxall && !flags(ix, iy, iz, ib)) continue;
            const std::int64_t c = (((static_cast<std::int64_t>(ib) - 1) * nz + iz) * ny + iy) * nx + ix + 1;
            if (redo) {
              build_inverse(a, g, nx, ny, nz, ix, iy, iz, ib, minv, c);
              ++s.rebuilt;
            }
            double r[7];
            for (int k = 0; k < 7; ++k)
              r[k] = res(ix + kOff[k][0], iy + kOff[k][1], iz + kOff[k][2], ib, kEq[k]);
            double w[7];
            for (int i = 0; i < 7; ++i) {
              double sum = 0.0;
              for (int j = 0; j < 7; ++j) sum += minv(i + 1, j + 1, c) * r[j];
              w[i] = sum;
            }
            for (int k = 0; k < 7; ++k)
              u(ix + kOff[k][0], iy + kOff[k][1], iz + kOff[k][2], ib, kEq[k]) -= (k < 6 ? am : ac) * w[k];
          }
    const double th = dclock();
    vp_sidesbcs(u, g, form.walls());
    timing_add(timing_t::xmomcom, th);
  }
  timing_add(timing_t::xmomt, t0);
}

}  // namespace orv
