/*
 * Computes residuals as a flat dot product of stored coefficients and unknowns along each row. The
 * four public routines pass their equation number to evaluate, which checks the layouts, clears
 * the residual and both norms, and starts the row loop with 6 terms for continuity or 17 for
 * momentum. That loop takes its index range from stencil_row_span and its storage offsets from
 * unknown_offsets, worked out once per call. If the normalised norm is wanted, a second sweep over
 * the finished residual replaces the sum of squares.
 */
#include "stokes/stencil_residuals.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "stokes/stencils.hpp"

namespace orv {

// Starts from the whole row, narrows it to the equation's faces or owned cells and leaves the
// colour to row_span. The span can be empty (first > last), which callers must test.
RowSpan stencil_row_span(int eq, const geominfo& g, int nx, int j, int k, bool colour, int irb) {
  const bool yy = control.spherical;  // owned rows differ from whole rows only there
  int lo = 0, hi = nx - 1;
  if (eq == 1) {
    lo = yy ? std::max(g.ixmin4xmom, g.yy_ixmin(j)) : g.ixmin4xmom;
    // The owned end moves by as much as ixmax4xmom differs from nx-1. With nx = 32, ixmax4xmom =
    // 32 and yy_ixmax(j) = 20 the row ends at 32 - 31 + 20 = 21, the face beyond the last owned
    // cell.
    hi = yy ? std::min(g.ixmax4xmom, g.ixmax4xmom - (nx - 1) + g.yy_ixmax(j)) : g.ixmax4xmom;
  } else if (eq == 2) {
    if (yy) {
      // A y-face lies between cell rows j-1 and j, so the span covers the owned cells of both:
      // 4..20 and 6..25 give 4..25.
      lo = std::min(g.yy_ixmin(j - 1), g.yy_ixmin(j));
      hi = std::min(nx - 1, std::max(g.yy_ixmax(j - 1), g.yy_ixmax(j)));
    }
  } else if (yy) {
    lo = g.yy_ixmin(j);
    hi = std::min(nx - 1, g.yy_ixmax(j));
  }
  return row_span(lo, hi, g, j, k, colour, irb);
}

namespace {

// Offsets in u's storage of the unknowns the coefficients of equation eq
// multiply, relative to the equation's own unknown at the same point (for
// continuity: relative to vx of the cell).
struct Offsets {
  std::ptrdiff_t off[17] = {};
  int n = 17;
};

// Takes address differences at one reference point. They hold at the other points too because the
// strides of u do not change, which spares the row loop five-dimensional indexing.
Offsets unknown_offsets(const CView5& u, int eq) {
  const int i0 = 0, j0 = 0, k0 = 0, b0 = u.lbound(4);
  auto at = [&](int c, int di, int dj, int dk) { return &u(i0 + di, j0 + dj, k0 + dk, b0, c) - &u(i0, j0, k0, b0, 1); };
  Offsets o;
  if (eq == 4) {
    o.n = 6;
    // Continuity returns before the shift at the end, so its offsets stay relative to vx;
    // evaluate_rows matches this with comp = 1.
    o.off[0] = at(1, 0, 0, 0), o.off[1] = at(1, 1, 0, 0);
    o.off[2] = at(2, 0, 0, 0), o.off[3] = at(2, 0, 1, 0);
    o.off[4] = at(3, 0, 0, 0), o.off[5] = at(3, 0, 0, 1);
    return o;
  }
  auto shift = [](int dir, int by, int d[3]) { d[dir - 1] += by; };
  auto put = [&](int m, int c, const int d[3]) { o.off[m - 1] = at(c, d[0], d[1], d[2]); };
  int d[3] = {0, 0, 0};
  shift(eq, -1, d);
  put(1, 4, d);
  const int none[3] = {0, 0, 0};
  put(2, 4, none);
  put(3, eq, none);
  for (int dir = 1; dir <= 3; ++dir)
    for (int s = 0; s < 2; ++s) {
      int e[3] = {0, 0, 0};
      shift(dir, s == 0 ? -1 : 1, e);
      put(4 + 2 * (dir - 1) + s, eq, e);
    }
  // The other two components fill 10..13 and 14..17. For eq = 1 and c = 2 the four are vy at (i,
  // j+1), (i-1, j+1), (i, j) and (i-1, j); f[2] stays zero on purpose. The order must agree with
  // momentum_row in the builder.
  int base = 10;
  for (int c = 1; c <= 3; ++c) {
    if (c == eq) continue;
    int f[4][3] = {};
    shift(c, 1, f[0]);
    shift(c, 1, f[1]), shift(eq, -1, f[1]);
    shift(eq, -1, f[3]);
    for (int q = 0; q < 4; ++q) put(base + q, c, f[q]);
    base += 4;
  }
  // Relative to the equation's own unknown.
  const std::ptrdiff_t own = o.off[2];
  // own is a copy because the pass m = 2 sets that entry itself to 0.
  for (int m = 0; m < 17; ++m) o.off[m] -= own;
  return o;
}

const char* routine_name(int eq) {
  static const char* const names[4] = {"xmom_residue_stencil", "ymom_residue_stencil", "zmom_residue_stencil",
                                       "cont_residue_stencil"};
  return names[eq - 1];
}

// N = 6 also keeps coefficient 7, the pressure diagonal, out of the continuity sum. The norms are
// accumulated and res is written at evaluated points only, so the caller must clear all three
// first.
template <int N>
void evaluate_rows(int eq, const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g,
                   const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb, bool redblack) {
  const Offsets o = unknown_offsets(u, eq);
  const bool colour = redblack && irb <= 1;
  const int comp = eq == 4 ? 1 : eq;  // the unknown the offsets are taken from
  const int k0 = eq == 3 ? g.izmin4zmom : 0;
  const int j0 = eq == 2 ? g.iymin4ymom : 0, j1 = eq == 2 ? g.iymax4ymom : ny - 1;
  const bool momentum = eq != 4;
  for (int b = 1; b <= nb; ++b)
    for (int k = k0; k < nz; ++k)
      for (int j = j0; j <= j1; ++j) {
        const RowSpan s = stencil_row_span(eq, g, nx, j, k, colour, irb);
        if (s.first > s.last) continue;
        const double* ub = &u(0, j, k, b, comp);
        const double* f = &rhs(0, j, k, b);
        const double* ar = &a(1, 0, j, k, b, eq);
        double* r = &res(0, j, k, b);
        for (int i = s.first; i <= s.last; i += s.step) {
          const double* c = ar + 17 * static_cast<std::ptrdiff_t>(i);
          // The test is for momentum only: in continuity c[2] is a vy coefficient, which is 0 in
          // an x-z run although the cell is active.
          if (momentum && c[2] == 0) continue;
          const double* up = ub + i;
          double sum = 0;
          for (int m = 0; m < N; ++m) sum += c[m] * up[o.off[m]];
          const double v = sum - f[i];
          r[i] = v;
          rsq += v * v;
          raise_max(rmax, v);
        }
      }
}

// Sum of squares of the momentum residuals scaled by 6/(h^2 a3) over the
// points just evaluated (the others hold 0 and add nothing).
double normalised_rsq(int eq, const CStencil& a, const geominfo& g, const View4& res, int nx, int ny, int nz,
                      int nb) {
  // In spherical grids dx is an angle, hence radmean. In a Cartesian grid with dx = 0.1 the scale
  // is 600, so a3 = -1200 halves the residual; the sign drops out in the square.
  const double len = control.spherical ? g.dx * g.radmean : g.dx;
  const double scale = 6 / (len * len);
  double sum = 0;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          const double d = a(3, i, j, k, b, eq);
          if (d == 0) continue;
          const double q = res(i, j, k, b) * scale / d;
          sum += q * q;
        }
  return sum;
}

void evaluate(int eq, const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
              int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb, const RelaxForm& form) {
  const iterpars_t& it = form.settings().iter;
  const double t0 = dclock();
  const char* name = routine_name(eq);
  if (eq == 2 && control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical must be 2-D");
  check_layout(u, vp_layout(nx, ny, nz, nb), name);
  check_layout(rhs, vp_component_layout(nx, ny, nz, nb), name);
  check_layout(res, vp_component_layout(nx, ny, nz, nb), name);
  check_layout(a, stencil_layout(nx, ny, nz, nb), name);
  // Must precede the rows: points skipped for colour, ownership or a zero diagonal are not written
  // there, and normalised_rsq counts on their 0.
  res.fill(0.0);
  rsq = 0;
  rmax = 0;
  if (eq == 4)
    evaluate_rows<6>(eq, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, it.redblack);
  else
    evaluate_rows<17>(eq, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, it.redblack);
  // Replaces the plain sum of squares; rmax remains that of the unscaled residuals.
  if (eq != 4 && it.normalize_res_by_eta) rsq = normalised_rsq(eq, a, g, res, nx, ny, nz, nb);
  static const int slots[4] = {timing_t::xres, timing_t::yres, timing_t::zres, timing_t::cres};
  timing_add(slots[eq - 1], t0);
}

}  // namespace

void xmom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form) {
  evaluate(1, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form);
}

void ymom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form) {
  evaluate(2, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form);
}

void zmom_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form) {
  evaluate(3, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form);
}

void cont_residue_stencil(const CView5& u, const CView4& rhs, const CStencil& a, const geominfo& g, const View4& res,
                          int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                          const RelaxForm& form) {
  evaluate(4, u, rhs, a, g, res, nx, ny, nz, nb, rsq, rmax, irb, form);
}

}  // namespace orv
