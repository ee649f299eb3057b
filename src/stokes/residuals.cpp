/*
 * Evaluates the residual of the four Stokes equations by one of two routes and turns the
 * process-local results into norms of the level. calc_residue_all clears the norm arrays and hands
 * over either to stencil_residuals, when store_stencil is set, or to the residual function in the
 * kernel's row. That route writes one component of res per equation and leaves sums of squares in
 * rrms and maxima in rmax. Only then can the ghost layer be filled and reduce_residual_norms turn
 * the sums into roots of means. field_residuals wraps this path for callers that hold no stencils
 * of their own.
 */
#include "stokes/residuals.hpp"

#include <cmath>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "stokes/continuity_residual.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/relax_kernels.hpp"
#include "stokes/relax_steps.hpp"
#include "stokes/stencil_residuals.hpp"
#include "stokes/stencils.hpp"
#include "stokes/stress_div_residual.hpp"

namespace orv {

// refused_solver_setting asks this same question to reject settings the on-the-fly form cannot
// take, so a change here moves both that check and the branch in xyz_residual_form.
bool on_the_fly_form(const RelaxForm& form) { return form.xyz_no && !control.spherical && !control.cylindrical; }

std::string missing_residual_form() { return ""; }

// Works in place: rrms comes in as sums of squares and leaves as roots of means, so a second call
// on the same arrays would give wrong norms.
void reduce_residual_norms(Norms4& rrms, Norms4& rmax, const geominfo& g, int nx, int ny, int nz, int nb,
                           const char* routine) {
  // On a single process the local sums and maxima are already those of the level, so no message is
  // needed.
  if (g.nnodes > 1) grsum_high(rrms.data(), 4, rmax.data(), 4, g);
  // The cast comes first so that the whole product is formed in double; 2048 x 2048 x 1024 cells
  // would already overflow a 32-bit int. Multiplying by nnodes relies on each process holding the
  // same nx ny nz nb.
  const double ncells = static_cast<double>(nx) * ny * nz * nb * g.nnodes;
  // With a sum of 256 over 64 cells this gives sqrt(4) = 2. A NaN or infinity in the sum survives
  // the division and the root, so the test below still sees it.
  for (int e = 0; e < 4; ++e) rrms[e] = std::sqrt(rrms[e] / ncells);
  // The level may hold only some of the processes (a coarse level gathered
  // onto fewer): its processes take every process down.
  for (int e = 0; e < 4; ++e)
    if (!std::isfinite(rrms[e]) || !std::isfinite(rmax[e]))
      ORV_FAIL(local, without_newline(free_line(std::string("ERROR in ") + routine + ": residual norms not finite: rrms ",
                                           rrms[0], rrms[1], rrms[2], rrms[3], " rmax ", rmax[0], rmax[1], rmax[2],
                                           rmax[3])));
}

// Each call fills one component of res and one slot of the norms. Field components count from 1
// and norm slots from 0, so equation e goes with slot e - 1.
void classic_residual_form(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs,
                           const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                           Norms4& rmax, const RelaxForm& form, StokesScratch& scratch) {
  res_xmom_oldstyle(u, rho, eta, component(rhs, 1), g, component(res, 1), nx, ny, nz, nb, rrms[0], rmax[0], 2,
                    scratch, form);
  res_ymom_oldstyle(u, rho, eta, component(rhs, 2), g, component(res, 2), nx, ny, nz, nb, rrms[1], rmax[1], 2,
                    scratch, form);
  res_zmom_oldstyle(u, rho, eta, component(rhs, 3), g, component(res, 3), nx, ny, nz, nb, rrms[2], rmax[2], 2,
                    scratch, form);
  cont_residue_nostencil(u, rho, eta, component(rhs, 4), g, component(res, 4), nx, ny, nz, nb, rrms[3], rmax[3], 2,
                         scratch, form.settings().iter.redblack);
}

void xyz_residual_form(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const geominfo& g,
                       int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms, Norms4& rmax,
                       const RelaxForm& form, StokesScratch& scratch) {
  // The momentum forms return all three equations at once in three-entry arrays, which are copied
  // into slots 0 to 2 below; continuity writes slot 3 directly.
  Norms3 sq{}, mx{};
  if (on_the_fly_form(form))
    xyzmom_residue_nostencil(u, rho, eta, rhs, g, res, nx, ny, nz, nb, sq, mx, form);
  else
    xyzmom_residue_divstr(u, rho, eta, rhs, g, res, nx, ny, nz, nb, sq, mx, 2, form);
  for (int e = 0; e < 3; ++e) {
    rrms[e] = sq[e];
    rmax[e] = mx[e];
  }
  cont_residue_nostencil(u, rho, eta, component(rhs, 4), g, component(res, 4), nx, ny, nz, nb, rrms[3], rmax[3], 2,
                         scratch, form.settings().iter.redblack);
}

namespace {

// Momentum from the stored stencils; continuity from them too when the
// eighth letter of the kernel is "a" or "c", else on the fly. An equation a
// 2-D run lacks gets a zero residual.
void stencil_residuals(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                       const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                       Norms4& rmax, const RelaxForm& form, StokesScratch& scratch) {
  // The skipped equation leaves rrms[0] and rmax[0] untouched, so its norms are zero only because
  // calc_residue_all cleared them beforehand. The same holds for slot 1 in the x-z case.
  if (control.twod_yz)
    component(res, 1).fill(0.0);
  else
    xmom_residue_stencil(u, component(rhs, 1), a, g, component(res, 1), nx, ny, nz, nb, rrms[0], rmax[0], 2, form);
  if (control.twod_xz)
    component(res, 2).fill(0.0);
  else
    ymom_residue_stencil(u, component(rhs, 2), a, g, component(res, 2), nx, ny, nz, nb, rrms[1], rmax[1], 2, form);
  // Both 2-D planes contain z, so this equation is evaluated without a condition.
  zmom_residue_stencil(u, component(rhs, 3), a, g, component(res, 3), nx, ny, nz, nb, rrms[2], rmax[2], 2, form);
  if (form.stencil_continuity)
    cont_residue_stencil(u, component(rhs, 4), a, g, component(res, 4), nx, ny, nz, nb, rrms[3], rmax[3], 2, form);
  else
    cont_residue_nostencil(u, rho, eta, component(rhs, 4), g, component(res, 4), nx, ny, nz, nb, rrms[3],
                           rmax[3], 2, scratch, form.settings().iter.redblack);
}

}  // namespace

void calc_residue_all(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, const CStencil& a,
                      const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, Norms4& rrms,
                      Norms4& rmax, const RelaxForm& form, StokesScratch& scratch, bool ghosts, bool norms) {
  if (const std::string missing = missing_residual_form(); !missing.empty()) ORV_FAIL(collective, missing);
  // The row is dereferenced below when no stencils are stored; the check stands ahead of the
  // branch, so it covers the stored-stencil route too.
  ORV_CHECK(form.row != nullptr, "calc_residue_all", "no relaxation kernel resolved");
  rrms.fill(0.0);
  rmax.fill(0.0);
  if (form.settings().iter.store_stencil)
    stencil_residuals(u, rho, eta, rhs, a, g, nx, ny, nz, nb, res, rrms, rmax, form, scratch);
  else
    form.row->residual(u, rho, eta, rhs, g, nx, ny, nz, nb, res, rrms, rmax, form, scratch);
  // Comes after the residual evaluation because the halo update passes on owned values, which must
  // be final by then.
  if (ghosts) vp_sidesbcs(res, g, form.walls());
  if (norms) reduce_residual_norms(rrms, rmax, g, nx, ny, nz, nb, "calc_residue_all");
}

void field_residuals(const CView5& u, const CView4& rho, const CView5& eta, const CView5& rhs, double dt,
                     const geominfo& g, int nx, int ny, int nz, int nb, const View5& res, const RelaxForm& form) {
  // Stays unallocated when the kernel stores no stencils; calc_residue_all then takes the other
  // branch and does not read the view.
  FArray<double, 6> a;
  if (form.settings().iter.store_stencil) {
    a.allocate(stencil_layout(g));
    // dt enters the stencils through the density-jump stabilisation, so a value other than that of
    // the solve would give the residual of a different operator from the one u was solved with.
    operator_stencils(eta, rho, g, nx, ny, nz, nb, false, dt, a.view());
  }
  // The norms are dropped on return, but ghosts and norms keep their default of true, so the ghost
  // layer is filled and a residual that is not finite ends the run here as well.
  Norms4 rrms{}, rmax{};
  StokesScratch scratch;
  calc_residue_all(u, rho, eta, rhs, a.view(), g, nx, ny, nz, nb, res, rrms, rmax, form, scratch);
}

}  // namespace orv
