#include "stokes/direct_solve.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "multigrid/dense_lu.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "stokes/air_velocities.hpp"
#include "stokes/cycle_control.hpp"
#include "stokes/stencils.hpp"
#include "base/console_lines.hpp"

namespace orv {

namespace {

// The unknown that a stencil coefficient multiplies: component (1 vx, 2 vy,
// 3 vz, 4 p) and index shifts.
struct Term {
  int comp, di, dj, dk;
};

// Momentum coefficients 1..17 of equation c (1 x, 2 y, 3 z): the unknowns
// of the stored stencil layout.
Term momentum_term(int c, int n) {
  const int e[3] = {c == 1, c == 2, c == 3};  // the equation's own direction
  switch (n) {
    case 1: return {4, -e[0], -e[1], -e[2]};
    case 2: return {4, 0, 0, 0};
    case 3: return {c, 0, 0, 0};
    case 4: return {c, -1, 0, 0};
    case 5: return {c, 1, 0, 0};
    case 6: return {c, 0, -1, 0};
    case 7: return {c, 0, 1, 0};
    case 8: return {c, 0, 0, -1};
    case 9: return {c, 0, 0, 1};
    default: break;
  }
  // 10..17: the two other components in the order x, y, z, four each: at
  // (own direction +1), (own +1, equation's direction -1), (no shift),
  // (equation's direction -1).
  const int other[3][2] = {{2, 3}, {1, 3}, {1, 2}};
  const int o = other[c - 1][(n - 10) / 4];
  const int q = (n - 10) % 4;
  int s[3] = {0, 0, 0};
  if (q == 0 || q == 1) s[o - 1] += 1;
  if (q == 1 || q == 3) s[c - 1] -= 1;
  return {o, s[0], s[1], s[2]};
}

// Unknown numbering of one variant.
class Numbering {
 public:
  Numbering(int nx, int ny, int nz) : nx_(nx), ny_(ny), nz_(nz) {
    if (control.twod_xz) {
      per_cell_ = 3;
      slot_ = {1, 0, 2, 3};
    } else if (control.twod_yz) {
      per_cell_ = 3;
      slot_ = {0, 1, 2, 3};
    } else {
      per_cell_ = 4;
      slot_ = {1, 2, 3, 4};
    }
  }
  std::int64_t order() const { return per_cell_ * cells(); }
  bool has(int comp) const { return slot_[comp - 1] != 0; }
  // 1-based position of component comp of cell (ix, iy, iz).
  std::int64_t pos(int comp, int ix, int iy, int iz) const {
    std::int64_t cell;
    if (control.twod_xz)
      cell = static_cast<std::int64_t>(nx_) * iz + ix;
    else if (control.twod_yz)
      cell = static_cast<std::int64_t>(ny_) * iz + iy;
    else
      cell = static_cast<std::int64_t>(nx_) * (static_cast<std::int64_t>(ny_) * iz + iy) + ix;
    return per_cell_ * cell + slot_[comp - 1];
  }
  // The variant has no extent in this direction (0 x, 1 y, 2 z).
  bool missing(int d) const { return (d == 0 && control.twod_yz && !control.twod_xz) || (d == 1 && control.twod_xz); }

 private:
  std::int64_t cells() const {
    if (control.twod_xz) return static_cast<std::int64_t>(nx_) * nz_;
    if (control.twod_yz) return static_cast<std::int64_t>(ny_) * nz_;
    return static_cast<std::int64_t>(nx_) * ny_ * nz_;
  }
  int nx_, ny_, nz_;
  int per_cell_ = 4;
  std::array<int, 4> slot_{};
};

// Index shifted by d, wrapped in a periodic direction; -1 when it leaves
// the unknowns (beyond a wall).
int shifted(int i, int d, int n, bool periodic) {
  int j = i + d;
  if (periodic) j = (j % n + n) % n;
  return j >= 0 && j < n ? j : -1;
}

void refuse(const geominfo& g) {
  if (control.yinyang) ORV_FAIL(collective, "ERROR: Direct_solver not implemented for yin-yang");
  if (g.nnodes > 1) ORV_FAIL(collective, "ERROR: Direct_solver using LINPACK only implemented on one core");
  auto permeable = [](const std::string& s) { return s.find('p') != std::string::npos; };
  if (permeable(bcs.x_bc.substr(0, 2)) || permeable(bcs.y_bc.substr(0, 2)) || bcs.top_permeable || bcs.bot_permeable)
    ORV_FAIL(collective, "ERROR: permeable sides not implemented in direct_solver");
}

}  // namespace

void direct_solver(FView<double, 5> u, FView<const double, 5> f, FView<const double, 6> a, const geominfo& g, int nx,
                   int ny, int nz, int nb, const WallValues& walls, bool stencils_stored) {
  refuse(g);
  const std::array<Range, 5> vp = vp_layout(nx, ny, nz, nb);
  check_layout(u, vp, "direct_solver");
  check_layout(f, vp, "direct_solver");
  check_layout(a, {Range{1, 17}, Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 4}},
               "direct_solver");
  console::line(" Assembling full matrix for LINPACK");

  const Numbering num(nx, ny, nz);
  const std::int64_t n64 = num.order();
  FArray<double, 2> m = allocate_dense_matrix(n64, "direct_solver");
  const int n = static_cast<int>(n64);
  FArray<double, 1> mr(Range{1, n});
  const int size[3] = {nx, ny, nz};
  const bool periodic[3] = {bcs.x_periodic, bcs.y_periodic, false};
  // A uniform flow along a periodic direction is left free when neither
  // the top nor the bottom holds the tangential velocity: pin the first
  // face of that direction in the bottom layer. Rigid walls already fix
  // it, and pinning a face there would force a wrong zero on it.
  const bool free_flow = !bcs.top_rigid && !bcs.bot_rigid;

  auto unit_row = [&](std::int64_t row) {
    m(row, row) = 1.0;
    mr(row) = 0.0;
  };

  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy < (num.missing(1) ? 1 : ny); ++iy)
      for (int ix = 0; ix < (num.missing(0) ? 1 : nx); ++ix) {
        const int at[3] = {ix, iy, iz};
        for (int c = 1; c <= 3; ++c) {
          if (!num.has(c)) continue;
          const std::int64_t row = num.pos(c, ix, iy, iz);
          const bool wall_face = at[c - 1] == 0 && !periodic[c - 1];
          const bool pinned = periodic[c - 1] && free_flow && at[c - 1] == 0 && iz == 0 &&
                              (c == 1 ? iy == 0 || num.missing(1) : ix == 0 || num.missing(0));
          if (a(3, ix, iy, iz, 1, c) == 0.0 || wall_face || pinned) {
            unit_row(row);
            continue;
          }
          for (int k = 1; k <= 17; ++k) {
            const double v = a(k, ix, iy, iz, 1, c);
            if (v == 0.0) continue;
            const Term t = momentum_term(c, k);
            if (!num.has(t.comp)) continue;
            const int d[3] = {t.di, t.dj, t.dk};
            int j[3];
            bool inside = true;
            for (int q = 0; q < 3; ++q) {
              if (num.missing(q) && d[q] != 0) inside = false;
              j[q] = num.missing(q) ? at[q] : shifted(at[q], d[q], size[q], periodic[q]);
              inside = inside && j[q] >= 0;
            }
            if (inside) m(row, num.pos(t.comp, j[0], j[1], j[2])) += v;
          }
          mr(row) = f(ix, iy, iz, 1, c);
        }
        // Continuity: the pressure of the last cell fixes the pressure level.
        const std::int64_t row = num.pos(4, ix, iy, iz);
        const bool last = (num.missing(0) || ix == nx - 1) && (num.missing(1) || iy == ny - 1) && iz == nz - 1;
        if (last || a(7, ix, iy, iz, 1, 4) == 0.0) {
          unit_row(row);
          continue;
        }
        for (int k = 1; k <= 6; ++k) {
          const int comp = (k + 1) / 2, dir = comp - 1, plus = (k - 1) % 2;
          if (!num.has(comp)) continue;
          int j[3] = {ix, iy, iz};
          j[dir] = shifted(at[dir], plus, size[dir], periodic[dir]);
          if (j[dir] < 0) continue;
          m(row, num.pos(comp, j[0], j[1], j[2])) += a(k, ix, iy, iz, 1, 4);
        }
        mr(row) = f(ix, iy, iz, 1, 4);
      }

  console::line(console::each, " Calling LINPACK solver");
  if (control.twod_xz) check_matrix(m.view(), n);
  FArray<int, 1> ipvt(Range{1, n});
  FArray<double, 1> wk(Range{1, n});
  double rcond = 0.0;
  dgeco(m.view(), n, ipvt.view(), rcond, wk.view());
  console::line(console::each, control.twod_xz ? " -condition of matrix = " : "Condition of Matrix = ", rcond);
  if (rcond == 0.0) ORV_FAIL(collective, "ERROR: matrix is singular!");
  // An estimate below the rounding level means a matrix singular in all
  // but rounding (a free uniform flow, an unconstrained pressure level):
  // its solution would be noise.
  if (!(rcond >= std::numeric_limits<double>::epsilon()))
    ORV_FAIL(collective, "ERROR: matrix is singular! The direct Stokes system of order " + std::to_string(n) +
               " has a reciprocal condition estimate of " + fformat("(1pe10.3,$)", rcond) +
               ", below the rounding level");
  dgesl(m.view(), n, ipvt.view(), mr.view(), 0);
  m.deallocate();

  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy < (num.missing(1) ? 1 : ny); ++iy)
      for (int ix = 0; ix < (num.missing(0) ? 1 : nx); ++ix)
        for (int c = 1; c <= 4; ++c)
          u(ix, iy, iz, 1, c) = num.has(c) ? mr(num.pos(c, ix, iy, iz)) : 0.0;
  // The inactive air points above a free surface take the surface velocity.
  fill_air_velocities(u, a, g, nx, ny, nz, nb, stencils_stored);
  v_sidesbcs(u, g, walls, 5);
}

void direct_solution(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                     double dt, const geominfo& g, int nx, int ny, int nz, int nb, Norms4& rrms, Norms4& rmax,
                     const RelaxForm& form, StokesScratch& scratch) {
  console::line("Direct solution:");
  {
    // The walls enter the dense system only through folded coefficients.
    FArray<double, 6> folded(stencil_layout(nx, ny, nz, nb));
    operator_stencils(eta, rho, g, nx, ny, nz, nb, true, dt, folded.view());
    direct_solver(u, rhs, folded.view(), g, nx, ny, nz, nb, form.walls(), form.settings().iter.store_stencil);
  }
  FArray<double, 5> res(vp_layout(nx, ny, nz, nb));
  calc_residue_all(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res.view(), rrms, rmax, form, scratch);
  // The scale of the single-grid iteration's convergence measure.
  const bool normalize = form.settings().iter.normalize_res_by_eta;
  const double rms = rhs_scale(rhs, eta, g, normalize);
  const double scale = rms > 0.0 ? rms : 1.0;
  console::form("(a,4(1pe10.3))", " After direct solve, res_rms/rhs_rms :", rrms[0] / scale, rrms[1] / scale,
                rrms[2] / scale, rrms[3] * continuity_factor(scale, normalize));
}

}  // namespace orv
