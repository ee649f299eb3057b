#include "stokes/stress_div_residual.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "rheology/stress_tensor4res.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/viscostuff.hpp"
#include "stokes/momentum_residuals.hpp"

namespace orv {
namespace {

// Height of layer k and distance between the centres of layers k-1 and k.
inline double hgt(const geominfo& g, int k) { return g.dz(0, k) + g.dz(1, k); }
inline double cdist(const geominfo& g, int k) { return g.dz(1, k - 1) + g.dz(0, k); }

// Adds one residual to its equation's norms; with normalize_res_by_eta the
// residual is divided by the mean viscosity m beside its face first, and a
// face with m = 0 is left out.
inline void add_norm(double r, double m, bool normalize, double& rsq, double& rmax) {
  if (normalize) {
    if (m == 0) return;
    r /= m;
  }
  rsq += r * r;
  raise_max(rmax, r);
}

// Visits the points of one pass (every block and layer, rows
// 0..iymax4ymom, the faces of the row this process owns, of the pass's
// colour), asks `point(i, j, k, b, rx, ry, rz)` for the three
// residuals of the point, keeps 0 where a residual is not formed (y and z
// at x-index nx, x and z at y-index ny) and at closed minus-side walls,
// stores them in res and adds them to the norms. `visited(i, j, k, b)` is
// called for every visited point after it is stored.
template <class Point, class Visited>
void visit_points(const geominfo& g, const CView5& eta, const View5& res, int nx, int ny, int nz, int nb,
                  bool colour, int irb, bool normalize, Norms3& rsq, Norms3& rmax, Point&& point,
                  Visited&& visited) {
  const bool sph = control.spherical;
  const viscostuff_t& v = viscostuff;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j <= g.iymax4ymom; ++j) {
        // Owned faces of the row in spherical grids (all of it elsewhere):
        // x-faces of the owned cells and, where the level widens the plus
        // side, the plus face of the last; y-faces beside an owned cell on
        // either side (rows j-1 and j); z-faces of the owned cells.
        int xlo = 0, xhi = g.ixmax4xmom, ylo = 0, yhi = nx - 1, zlo = 0, zhi = nx - 1;
        if (sph) {
          xlo = zlo = g.yy_ixmin(j);
          xhi = std::min(g.ixmax4xmom, g.ixmax4xmom - (nx - 1) + g.yy_ixmax(j));
          zhi = g.yy_ixmax(j);
          ylo = std::min(g.yy_ixmin(j - 1), g.yy_ixmin(j));
          yhi = std::max(g.yy_ixmax(j - 1), g.yy_ixmax(j));
        }
        const RowSpan s = row_span(std::min(xlo, ylo), std::max(xhi, yhi), g, j, k, colour, irb);
        for (int i = s.first; i <= s.last; i += s.step) {
          double rx = 0, ry = 0, rz = 0;
          point(i, j, k, b, rx, ry, rz);
          if (j == ny || i < xlo || i > xhi) rx = 0;
          if (i == nx || i < ylo || i > yhi) ry = 0;
          if (j == ny || i == nx || i < zlo || i > zhi) rz = 0;
          if (i == 0 && g.ixmin4xmom == 1) rx = 0;
          if (j == 0 && g.iymin4ymom == 1) ry = 0;
          if (k == 0 && g.izmin4zmom == 1) rz = 0;
          // An inactive point (zero diagonal: the vacuum above a free
          // surface) has no equation; its residual stays 0.
          if (eta(i, j, k, b, v.exmom) == 0) rx = 0;
          if (eta(i, j, k, b, v.eymom) == 0) ry = 0;
          if (eta(i, j, k, b, v.ezmom) == 0) rz = 0;
          res(i, j, k, b, 1) = rx;
          res(i, j, k, b, 2) = ry;
          res(i, j, k, b, 3) = rz;
          if (j < ny)
            add_norm(rx, normalize ? 0.5 * (eta(i - 1, j, k, b, v.exx) + eta(i, j, k, b, v.exx)) : 1, normalize,
                     rsq[0], rmax[0]);
          if (i < nx && j >= g.iymin4ymom)
            add_norm(ry, normalize ? 0.5 * (eta(i, j - 1, k, b, v.eyy) + eta(i, j, k, b, v.eyy)) : 1, normalize,
                     rsq[1], rmax[1]);
          if (i < nx && j < ny && k >= g.izmin4zmom)
            add_norm(rz, normalize ? 0.5 * (eta(i, j, k - 1, b, v.ezz) + eta(i, j, k, b, v.ezz)) : 1, normalize,
                     rsq[2], rmax[2]);
          visited(i, j, k, b);
        }
      }
}

void clear_momentum(const View5& res) {
  for (int c = 1; c <= 3; ++c) component(res, c).fill(0.0);
}

}  // namespace

void xyzmom_residue_divstr(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                           const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                           Norms3& rmax, int irb, const RelaxForm& form) {
  const iterpars_t& it = form.settings().iter;
  const double t0 = dclock();
  FArray<double, 5> st(tensor_field_bounds(nx, ny, nz, nb));
  calc_stress_tensor4res(u, rho, eta, st.view(), g);
  clear_momentum(res);
  rsq.fill(0.0);
  rmax.fill(0.0);
  if (!control.spherical && control.cylindrical) ORV_FAIL(collective, "xyzmom_residue: cylindrical not implemented");
  const bool colour = redblack_pass(it.redblack, irb);
  // Shear components each equation reads: one symmetric tensor, or with an
  // anisotropic shear viscosity the equation's own ones.
  const bool aniso = viscostuff.aniso_visc_shear;
  const int cyx = aniso ? 4 : 2, czx = aniso ? 7 : 3, czy = aniso ? 8 : 6;
  const CView5 s = st.view();
  auto none = [](int, int, int, int) {};

  if (!control.spherical) {
    const double rdx = 1 / g.dx, rdy = 1 / g.dy;
    visit_points(
        g, eta, res, nx, ny, nz, nb, colour, irb, it.normalize_res_by_eta, rsq, rmax,
        [&](int i, int j, int k, int b, double& rx, double& ry, double& rz) {
          const double rh = 1 / hgt(g, k), rH = 1 / cdist(g, k);
          auto S = [&](int ii, int jj, int kk, int c) { return s(ii, jj, kk, b, c); };
          auto p = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 4); };
          if (j < ny)
            rx = (S(i, j, k, 1) - S(i - 1, j, k, 1)) * rdx - (p(i, j, k) - p(i - 1, j, k)) * rdx +
                 (S(i, j + 1, k, 2) - S(i, j, k, 2)) * rdy + (S(i, j, k + 1, 3) - S(i, j, k, 3)) * rh -
                 rhs(i, j, k, b, 1);
          if (i < nx)
            ry = (S(i + 1, j, k, cyx) - S(i, j, k, cyx)) * rdx + (S(i, j, k, 5) - S(i, j - 1, k, 5)) * rdy -
                 (p(i, j, k) - p(i, j - 1, k)) * rdy + (S(i, j, k + 1, 6) - S(i, j, k, 6)) * rh - rhs(i, j, k, b, 2);
          if (i < nx && j < ny)
            rz = (S(i + 1, j, k, czx) - S(i, j, k, czx)) * rdx + (S(i, j + 1, k, czy) - S(i, j, k, czy)) * rdy +
                 (S(i, j, k, 9) - S(i, j, k - 1, 9)) * rH - (p(i, j, k) - p(i, j, k - 1)) * rH - rhs(i, j, k, b, 3);
        },
        none);
  } else {
    const double dth = g.dx, dph = g.dy;
    visit_points(
        g, eta, res, nx, ny, nz, nb, colour, irb, it.normalize_res_by_eta, rsq, rmax,
        [&](int i, int j, int k, int b, double& rx, double& ry, double& rz) {
          auto S = [&](int ii, int jj, int kk, int c) { return s(ii, jj, kk, b, c); };
          auto p = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 4); };
          const double h = hgt(g, k), H = cdist(g, k);
          const double rc = g.rad(1, k), rcm = g.rad(1, k - 1), rf = g.rad(0, k), rfp = g.rad(0, k + 1);
          const double fm = (rf / rc) * (rf / rc), fp = (rfp / rc) * (rfp / rc);
          if (j < ny) {
            const double snf = g.sinth(0, i), snc = g.sinth(1, i), sncm = g.sinth(1, i - 1), ctf = g.coth(0, i);
            rx = (snc * S(i, j, k, 1) - sncm * S(i - 1, j, k, 1)) / (rc * snf * dth) -
                 (p(i, j, k) - p(i - 1, j, k)) / (rc * dth) + (S(i, j + 1, k, 2) - S(i, j, k, 2)) / (rc * snf * dph) +
                 (fp * S(i, j, k + 1, 3) - fm * S(i, j, k, 3)) / h + (S(i, j, k, 3) + S(i, j, k + 1, 3)) / (2 * rc) -
                 ctf * (S(i - 1, j, k, 5) + S(i, j, k, 5)) / (2 * rc) - rhs(i, j, k, b, 1);
          }
          if (i < nx) {
            const double snf = g.sinth(0, i), snfp = g.sinth(0, i + 1), snc = g.sinth(1, i), ctc = g.coth(1, i);
            ry = (snfp * S(i + 1, j, k, cyx) - snf * S(i, j, k, cyx)) / (rc * snc * dth) +
                 ctc * (S(i, j, k, cyx) + S(i + 1, j, k, cyx)) / (2 * rc) +
                 (S(i, j, k, 5) - S(i, j - 1, k, 5)) / (rc * snc * dph) -
                 (p(i, j, k) - p(i, j - 1, k)) / (rc * snc * dph) + (fp * S(i, j, k + 1, 6) - fm * S(i, j, k, 6)) / h +
                 (S(i, j, k, 6) + S(i, j, k + 1, 6)) / (2 * rc) - rhs(i, j, k, b, 2);
          }
          if (i < nx && j < ny) {
            const double snf = g.sinth(0, i), snfp = g.sinth(0, i + 1), snc = g.sinth(1, i);
            const double gc = (rc / rf) * (rc / rf), gm = (rcm / rf) * (rcm / rf);
            rz = (snfp * S(i + 1, j, k, czx) - snf * S(i, j, k, czx)) / (rf * snc * dth) +
                 (S(i, j + 1, k, czy) - S(i, j, k, czy)) / (rf * snc * dph) +
                 (gc * S(i, j, k, 9) - gm * S(i, j, k - 1, 9)) / H -
                 (S(i, j, k - 1, 1) + S(i, j, k, 1) + S(i, j, k - 1, 5) + S(i, j, k, 5)) / (2 * rf) -
                 (p(i, j, k) - p(i, j, k - 1)) / H - rhs(i, j, k, b, 3);
          }
        },
        none);
  }
  timing_add(timing_t::xres, t0);
}

namespace {

// The on-the-fly form; uw is u itself when the velocities are corrected,
// null for residuals only.
void resrelax(const CView5& u, const View5* uw, const CView4& rho, const CView5& eta, const CView5& rhs,
              const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq, Norms3& rmax,
              double alpha, const RelaxForm& form) {
  const iterpars_t& it = form.settings().iter;
  const bool correctu = uw != nullptr;
  if (viscostuff.aniso_visc_shear) ORV_FAIL(collective, "xyzmom_resrelax: aniso_visc_shear not compatible");
  res.fill(0.0);
  rsq.fill(0.0);
  rmax.fill(0.0);
  if (grid.anti_squeeze) ORV_FAIL(collective, "xyzmom_resrelax_NOstencil: only cartesian implemented");
  if (control.spherical || control.cylindrical) ORV_FAIL(collective, "xyzmom_resrelax_NOstencil: only Cartesian implemented");

  // The velocity corrections of one pass, and the divergence estimate of
  // compressible runs (zero otherwise, ghosts included).
  FArray<double, 5> corr;
  if (correctu) {
    const std::array<Range, 4> cb = vp_component_layout(nx, ny, nz, nb);
    corr.allocate(cb[0], cb[1], cb[2], cb[3], Range{1, 3});
  }
  FArray<double, 4> divv(scalar_layout(nx, ny, nz, nb));
  divv.fill(0.0);
  const viscostuff_t& v = viscostuff;
  const int sxx = v.exx, sxy = v.exy, sxz = v.exz, syz = v.eyz;
  const int dslot[3] = {v.exmom, v.eymom, v.ezmom};
  const double rdx = 1 / g.dx, rdy = 1 / g.dy, two3 = 2.0 / 3.0;
  const int npass = it.redblack ? 2 : 1;
  for (int irb = 0; irb < npass; ++irb) {
    if (correctu) corr.fill(0.0);
    if (control.compressible) anelastic_divergence(u, rho, divv.view(), g);
    const double tp = dclock();
    auto point = [&](int i, int j, int k, int b, double& rx, double& ry, double& rz) {
      const double rh = 1 / hgt(g, k);
      auto vx = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 1); };
      auto vy = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 2); };
      auto vz = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 3); };
      auto p = [&](int ii, int jj, int kk) { return u(ii, jj, kk, b, 4); };
      auto e = [&](int ii, int jj, int kk, int sl) { return eta(ii, jj, kk, b, sl); };
      auto D = [&](int ii, int jj, int kk) { return divv(ii, jj, kk, b); };
      auto sxx_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, sxx) * (2 * (vx(ii + 1, jj, kk) - vx(ii, jj, kk)) * rdx - two3 * D(ii, jj, kk));
      };
      auto syy_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, sxx) * (2 * (vy(ii, jj + 1, kk) - vy(ii, jj, kk)) * rdy - two3 * D(ii, jj, kk));
      };
      auto szz_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, sxx) * (2 * (vz(ii, jj, kk + 1) - vz(ii, jj, kk)) / hgt(g, kk) - two3 * D(ii, jj, kk));
      };
      auto sxy_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, sxy) * ((vx(ii, jj, kk) - vx(ii, jj - 1, kk)) * rdy + (vy(ii, jj, kk) - vy(ii - 1, jj, kk)) * rdx);
      };
      auto sxz_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, sxz) *
               ((vx(ii, jj, kk) - vx(ii, jj, kk - 1)) / cdist(g, kk) + (vz(ii, jj, kk) - vz(ii - 1, jj, kk)) * rdx);
      };
      auto syz_ = [&](int ii, int jj, int kk) {
        return e(ii, jj, kk, syz) *
               ((vy(ii, jj, kk) - vy(ii, jj, kk - 1)) / cdist(g, kk) + (vz(ii, jj, kk) - vz(ii, jj - 1, kk)) * rdy);
      };
      const double rH = 1 / cdist(g, k);
      if (j < ny)
        rx = (sxx_(i, j, k) - sxx_(i - 1, j, k)) * rdx - (p(i, j, k) - p(i - 1, j, k)) * rdx +
             (sxy_(i, j + 1, k) - sxy_(i, j, k)) * rdy + (sxz_(i, j, k + 1) - sxz_(i, j, k)) * rh - rhs(i, j, k, b, 1);
      if (i < nx)
        ry = (sxy_(i + 1, j, k) - sxy_(i, j, k)) * rdx + (syy_(i, j, k) - syy_(i, j - 1, k)) * rdy -
             (p(i, j, k) - p(i, j - 1, k)) * rdy + (syz_(i, j, k + 1) - syz_(i, j, k)) * rh - rhs(i, j, k, b, 2);
      if (i < nx && j < ny)
        rz = (sxz_(i + 1, j, k) - sxz_(i, j, k)) * rdx + (syz_(i, j + 1, k) - syz_(i, j, k)) * rdy +
             (szz_(i, j, k) - szz_(i, j, k - 1)) * rH - (p(i, j, k) - p(i, j, k - 1)) * rH - rhs(i, j, k, b, 3);
    };
    // The correction of each visited point from its stored residual (0
    // where the residual is not formed, at closed walls, and where the
    // momentum-diagonal slot is 0).
    auto correct = [&](int i, int j, int k, int b) {
      if (!correctu) return;
      for (int c = 0; c < 3; ++c) {
        const double d = eta(i, j, k, b, dslot[c]);
        corr(i, j, k, b, c + 1) = d != 0 ? res(i, j, k, b, c + 1) / d : 0.0;
      }
    };
    visit_points(g, eta, res, nx, ny, nz, nb, it.redblack, irb, it.normalize_res_by_eta, rsq, rmax, point, correct);
    timing_add(timing_t::xres, tp);
    if (correctu) {
      for (int c = 1; c <= 3; ++c) {
        double* uc = component(*uw, c).data();
        const double* cc = &corr(corr.lbound(1), corr.lbound(2), corr.lbound(3), 1, c);
        const std::size_t n = component(*uw, c).size();
        for (std::size_t q = 0; q < n; ++q) uc[q] -= alpha * cc[q];
      }
      const double t1 = dclock();
      v_sidesbcs(*uw, g, form.walls(), 5);
      timing_add(timing_t::xmomcom, t1);
    }
  }
}

}  // namespace

void xyzmom_resrelax_nostencil(const View5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                               const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                               Norms3& rmax, bool correctu, double alpha_mom, const RelaxForm& form) {
  resrelax(u, correctu ? &u : nullptr, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, alpha_mom, form);
}

void xyzmom_residue_nostencil(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                              const geominfo& g, const View5& res, int nx, int ny, int nz, int nb, Norms3& rsq,
                              Norms3& rmax, const RelaxForm& form) {
  resrelax(u, nullptr, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, 0.0, form);
}

}  // namespace orv
