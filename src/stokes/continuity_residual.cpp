/*
 * Computes the residual of the continuity equation cell by cell, as the divergence of velocity,
 * weighted by density when the reference state asks for it, minus the right-hand side. One
 * template serves two entry points: one also turns each residual into a pressure correction and
 * updates its halo, the other returns the residual alone. Both give back the sum of squares and
 * the maximum over the cells this process visited, with no reduction across processes here.
 */
#include "stokes/continuity_residual.hpp"

#include "base/fatal.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "stokes/momentum_residuals.hpp"

namespace orv {

namespace {

// The residual, and with Corr the pressure correction with its halo update;
// without it p_c is not touched.
template <bool Corr>
void cont_residue(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                  const View4& res1, const View4& p_c, int nx, int ny, int nz, int nb, double& rsq, double& rmax,
                  int irb, double alpha, bool redblack) {
  const double t0 = dclock();
  const char* name = "cont_residue_noStencil";
  if (control.cylindrical) ORV_FAIL(collective, "cont_residue_noStencil: cylindrical not implemented yet");
  const std::array<Range, 4> vb = vp_component_layout(nx, ny, nz, nb);
  check_layout(u, vp_layout(nx, ny, nz, nb), name);
  check_layout(rhs, vb, name);
  check_layout(res1, vb, name);
  if (Corr) check_layout(p_c, vb, name);
  check_visc_view(eta, nx, ny, nz, nb, name);
  const bool weighted = refstat.density_mode != 0;
  // With density_mode 0 rho is neither checked nor read, and all face weights stay 1.
  if (weighted) check_layout(rho, scalar_layout(nx, ny, nz, nb), name);

  const bool colour = redblack_pass(redblack, irb);
  const bool sph = control.spherical;
  // Without colours the Cartesian loop writes every interior cell, so only
  // the rest needs clearing; the halo update then refreshes p_c's ghosts.
  if (sph || colour) {
    // The loop skips cells of the other colour and those outside yy_ixmin to yy_ixmax, which would
    // otherwise keep old values.
    res1.fill(0.0);
    if (Corr) p_c.fill(0.0);
  } else {
    clear_outside(res1, 0, nx - 1, 0, ny - 1, 0, nz - 1);
    if (Corr) clear_outside(p_c, 0, nx - 1, 0, ny - 1, 0, nz - 1);
  }
  rsq = 0;
  rmax = 0;
  const CView4 vx = component(u, 1), vy = component(u, 2), vz = component(u, 3);
  const int se = viscostuff.econt;
  const double rdx = 1 / g.dx, rdy = 1 / g.dy;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double rh = 1 / (g.dz(0, k) + g.dz(1, k));
      const double rc = g.rad(1, k);
      const double qm = g.rad(0, k) / rc, qp = g.rad(0, k + 1) / rc;
      // Spherical faces are scaled by (face radius / centre radius) squared. With faces at 1.0 and
      // 1.2 and centre 1.1, a uniform radial velocity of 1 gives (1.44 - 1.0) / 1.21 / 0.2 =
      // 1.818, which is 2/r as it should be.
      const double zm = sph ? qm * qm * rh : rh, zp = sph ? qp * qp * rh : rh;
      for (int j = 0; j < ny; ++j) {
        const RowSpan s = sph ? row_span(g.yy_ixmin(j), g.yy_ixmax(j), g, j, k, colour, irb)
                              : row_span(0, nx - 1, g, j, k, colour, irb);
        // Row pointers start at i = 0 and rely on x being contiguous. The last cell reads vx0[nx],
        // so the velocities on the far faces must be current before the call.
        const double* vx0 = &vx(0, j, k, b);
        const double* vy0 = &vy(0, j, k, b);
        const double* vyjp = &vy(0, j + 1, k, b);
        const double* vz0 = &vz(0, j, k, b);
        const double* vzkp = &vz(0, j, k + 1, b);
        const double* e = &eta(0, j, k, b, se);
        const double* f = &rhs(0, j, k, b);
        double* r = &res1(0, j, k, b);
        double* pc = Corr ? &p_c(0, j, k, b) : nullptr;
        for (int i = s.first; i <= s.last; i += s.step) {
          // A zero econt marks a cell left out of the solve: skipping it avoids dividing by zero
          // below and keeps it out of rsq and rmax.
          if (e[i] == 0) {
            r[i] = 0;
            if (Corr) pc[i] = 0;
            continue;
          }
          double wxm = 1, wxp = 1, wym = 1, wyp = 1, wzm = 1, wzp = 1;
          if (weighted) {
            const double r0 = rho(i, j, k, b);
            // Face density is the mean of the two adjacent cells, so rho needs valid ghost values:
            // 3.0 and 3.4 give 3.2.
            wxm = (r0 + rho(i - 1, j, k, b)) / 2;
            wxp = (r0 + rho(i + 1, j, k, b)) / 2;
            wym = (r0 + rho(i, j - 1, k, b)) / 2;
            wyp = (r0 + rho(i, j + 1, k, b)) / 2;
            wzm = (r0 + rho(i, j, k - 1, b)) / 2;
            wzp = (r0 + rho(i, j, k + 1, b)) / 2;
          }
          double v;
          if (sph) {
            const double sc = g.sinth(1, i);
            v = (wxp * g.sinth(0, i + 1) * vx0[i + 1] - wxm * g.sinth(0, i) * vx0[i]) / (sc * rc * g.dx) +
                (wyp * vyjp[i] - wym * vy0[i]) / (rc * sc * g.dy) + wzp * zp * vzkp[i] - wzm * zm * vz0[i] - f[i];
          } else {
            v = (wxp * vx0[i + 1] - wxm * vx0[i]) * rdx + (wyp * vyjp[i] - wym * vy0[i]) * rdy +
                (wzp * vzkp[i] - wzm * vz0[i]) * rh - f[i];
          }
          r[i] = v;
          // For example, v = 0.02, e = 4 and alpha = 0.8 give a correction of 0.004.
          if (Corr) pc[i] = alpha * v / e[i];
          rsq += v * v;
          raise_max(rmax, v);
        }
      }
    }
  if (Corr) {
    const double t1 = dclock();
    p_sidesbcs(as_components(p_c), g, 1);
    // This time is also inside the cres total, which runs from t0.
    timing_add(timing_t::contcom, t1);
  }
  timing_add(timing_t::cres, t0);
}

}  // namespace

void cont_residue_corr_nostencil(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs,
                                 const geominfo& g, const View4& res1, const View4& p_c, int nx, int ny, int nz,
                                 int nb, double& rsq, double& rmax, int irb, double alpha_cont,
                                 bool redblack) {
  cont_residue<true>(u, rho, eta, rhs, g, res1, p_c, nx, ny, nz, nb, rsq, rmax, irb, alpha_cont, redblack);
}

// The empty view and zero alpha are harmless because each use of them sits behind Corr.
void cont_residue_nostencil(const CView5& u, const CView4& rho, const CView5& eta1, const CView4& rhs,
                            const geominfo& g, const View4& res1, int nx, int ny, int nz, int nb, double& rsq,
                            double& rmax, int irb, StokesScratch& /*scratch*/, bool redblack) {
  // No one reads the correction of a residual-only call: neither it nor its
  // halo update is made.
  cont_residue<false>(u, rho, eta1, rhs, g, res1, View4{}, nx, ny, nz, nb, rsq, rmax, irb, 0.0, redblack);
}

}  // namespace orv
