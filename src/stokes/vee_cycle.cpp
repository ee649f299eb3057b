/*
 * Runs one multigrid cycle on the coupled velocity-pressure equations. Going down, each level is
 * smoothed, its residual is restricted to become the right-hand side of the next coarser level,
 * and the unknown there is a correction starting from zero. Coming back up, each correction is
 * interpolated, scaled and subtracted from the finer solution, which is then smoothed again.
 * CycleWork must be allocated for the current levels first. Its one residual array serves every
 * level in turn, and the damping factors in SolverData are shared by all levels.
 */
#include "stokes/vee_cycle.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "conditions/scalar_bcs.hpp"
#include "parallel/field_sizes.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "stokes/mean_residual.hpp"
#include "stokes/prolong_vp.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/residuals.hpp"
#include "stokes/restrict_residual.hpp"
#include "stokes/rotation_mode.hpp"
#include "parallel/field_layout.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// The fields of level ig: the caller's on the finest level, the solver's
// own on the coarse ones.
struct Level {
  FView<double, 5> u;
  FView<const double, 4> rho;
  FView<const double, 5> eta;
  FView<const double, 5> rhs;
  FView<const double, 6> a;
  const geominfo* g;
};

// On coarse levels u is the correction and rhs the restricted residual, both kept in w; density,
// viscosity and stencils come from sd on those levels. The result only refers to these arrays, so
// it must not outlive them or a reallocation.
Level level(const FinestFields& f, SolverData& sd, CycleWork& w, int ig) {
  const geominfo& g = sd.levels.gm(ig, 0);
  if (ig == 0) return {f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), &g};
  return {w.uc[ig].view(), sd.rhoc[ig].view(), sd.etac[ig].view(), w.rc[ig].view(), sd.aall[ig].view(), &g};
}

// The residual array of a level: the front of restmp with the level's shape.
FView<double, 5> residual_view(CycleWork& w, const geominfo& g) {
  // Each call gives the same storage, so a level's residual must be used up before another level
  // or a correction is written here.
  return FView<double, 5>(w.restmp.data(), vp_layout(g));
}

// sd.relax goes in by reference, so a damping factor lowered on one level stays lowered for the
// levels and cycles that follow.
double smooth(const Level& l, int nrelax, bool adjust_alpha, double& rfac, double target, SolverData& sd) {
  return iterations(l.u, l.rho, l.eta, l.rhs, l.a, sd.dt, *l.g, nrelax, adjust_alpha, rfac, target, sd.form, sd.relax,
                    sd.scratch, sd.cell);
}

}  // namespace

void CycleWork::allocate(const geominfo_levels& gm, int ngrid) {
  std::size_t longest = 0;
  for (int ig = 0; ig <= ngrid; ++ig) {
    const geominfo& g = gm(ig, 0);
    longest = std::max(longest, static_cast<std::size_t>(nvppoints(g.nxpn, g.nypn, g.nzpn, g.nbpn)));
    // The finest level gets no arrays here because its solution and right-hand side belong to the
    // caller.
    if (ig == 0) continue;
    const auto b = vp_layout(g);
    bool same = uc[ig].allocated();
    for (int d = 0; d < 5 && same; ++d) same = uc[ig].lbound(d + 1) == b[d].lo && uc[ig].ubound(d + 1) == b[d].hi;
    if (!same) {
      uc[ig].allocate(b);
      rc[ig].allocate(b);
    }
  }
  // The shared array is sized for the largest level and only grows, so a later, smaller set of
  // levels reuses it.
  if (restmp.size() < longest) restmp.allocate(Range{1, static_cast<int>(longest)});
}

int ncoarserelax(int nr, int ig, bool more_coarse_its) {
  if (!more_coarse_its) return nr;
  // The integer quotient is 0 on level 0 and 3 on every coarser one: nr = 2 gives 2 sweeps on the
  // finest level and 8 on the others.
  return nr * (3 * ig / std::max(ig, 1) + 1);
}

// The cap always lies above the 2 * nrelax window of the looser test in iterations, so planned
// sweeps cannot reach it: nrelax = 4 gives 140, nrelax = 0 gives 110.
int max_level_sweeps(int nrelax) { return 10 * std::max(nrelax, 1) + 100; }

double iterations(FView<double, 5> u, FView<const double, 4> rho, FView<const double, 5> eta,
                  FView<const double, 5> rhs, FView<const double, 6> a, double dt, const geominfo& g, int nrelax,
                  bool adjust_alpha, double& rfac, double res_target, const RelaxForm& form,
                  RelaxFactors& factors, StokesScratch& scratch, CellSmoother& cell) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  double rfirst = 1.0, rnew = 1.0;
  const int cap = max_level_sweeps(nrelax);
  int it = 1;
  for (;; ++it) {
    const double t = std::min(rfirst, res_target);
    // With nrelax = 4 and t = 1e-3, sweeps 5 to 8 run only while the residual exceeds 7e6, and
    // later ones only while it exceeds 1e7.
    const bool more = it <= nrelax || rnew > 1e10 * t || (it <= 2 * nrelax && rnew > 7e9 * t);
    if (!more) break;
    // The extra sweeps run only while the residual stays many orders above
    // its target; a level that never gets there ends the run (a coarse
    // level may hold only some of the processes: they take all down).
    if (it > cap)
      ORV_FAIL(local, without_newline(free_line("ERROR in iterations: residual", rnew, "still above 1e10 times its target",
                                           t, "after", cap, "sweeps on a level with nz =", nz)));
    // The norms decide nothing between the first sweep and the last planned
    // one unless the damping may be adjusted or each sweep is reported:
    // those sweeps make no reduction.
    const bool norms = it == 1 || it >= nrelax || adjust_alpha || control.me_verbose;
    std::array<double, 4> rrms{}, rmax{};
    relax_all(u, rho, eta, rhs, a, dt, g, nx, ny, nz, nb, rrms, rmax, form, factors, scratch, cell, norms);
    if (control.me_verbose)
      console::form(console::always, "(a,4i5,4(1pe10.3))", "nx,ny,nz,nb,rrms :", nx, ny, nz, nb, rrms[0], rrms[1],
                    rrms[2], rrms[3]);
    // rnew keeps its last measured value here; taking the maximum of the unreduced norms would
    // replace it with a meaningless number.
    if (!norms) continue;
    rnew = std::max(std::max(rrms[0], rrms[1]), std::max(rrms[2], rrms[3]));
    if (it == 1) rfirst = rnew;
    // rfirst is not reset after a restart, so later sweeps are still compared with the very first
    // one.
    if (adjust_alpha && rnew > 10 * rfirst) {
      if (factors.alpha_cont >= 2 * factors.alpha_mom && factors.alpha_cont > 0.3) {
        factors.alpha_cont -= 0.1;
        console::line("  ***Adjusting alpha_cont to ", factors.alpha_cont);
      } else if (factors.alpha_mom > 0.3) {
        factors.alpha_mom -= 0.1;
        console::line("  ***Adjusting alpha_mom to ", factors.alpha_mom);
      }
      u.fill(0.0);
    }
  }
  // The loop leaves with it at the first sweep not made.
  const int nsweeps = it - 1;
  rfac = rnew / rfirst;
  if (nsweeps > nrelax)
    console::form("(a,2i5,2f6.3)", "    extra its: nz, #, res. red.:", nz, nsweeps, rfac, rnew / res_target);
  return rnew;
}

void vee_cycle(const FinestFields& f, SolverData& sd, CycleWork& w, std::array<double, 4>& rmax,
               std::array<double, 4>& rrms) {
  const double tcycle = dclock();
  const int ngrid = sd.levels.ngrid;
  const geominfo_levels& gm = sd.levels.gm;
  const bool adjust_alpha = sd.form.adjust_damping;
  const double big = std::numeric_limits<double>::max();
  std::array<double, max_coarse_levels + 1> res0{};
  double rfac = 0.0;
  const bool rotation_free = shell_rotation_free();

  const multig_t& mg = sd.settings.multi;
  // A V-cycle makes one pass, ending on level 0. With ngrid = 3 an F-cycle makes three: 0 down to
  // 3 and up to 2, down to 3 and up to 1, down to 3 and up to 0. Each later descent starts from
  // the level just reached and keeps its solution.
  const int igstart = mg.f_cycle ? ngrid - 1 : 0;
  int down_from = 0;
  for (int igend = igstart; igend >= 0; --igend) {
    int igc = down_from;
    for (int ig = down_from; ig <= ngrid - 1; ++ig) {
      const geominfo& g = gm(ig, 0);
      if (g.idle) continue;
      const double t0 = dclock();
      // A free rotation of the shell leaves the restricted residual with a
      // part no correction can balance: it is taken out on every level.
      if (rotation_free && ig >= 1) remove_rotation_part(w.rc[ig].view(), g);
      const Level l = level(f, sd, w, ig);
      // With big as target the smoother measures against its own first residual, so extra sweeps
      // run only if the residual grows enormously. The result is kept as the target for the upward
      // leg.
      res0[ig] = smooth(l, ncoarserelax(sd.cycle.nrelax1, ig, mg.more_coarse_its), adjust_alpha, rfac, big, sd);
      // Only the residual field goes on (its norms are not read): no reduction.
      const FView<double, 5> res = residual_view(w, g);
      Norms4 r2{}, rm{};
      calc_residue_all(l.u, l.rho, l.eta, l.rhs, l.a, g, g.nxpn, g.nypn, g.nzpn, g.nbpn, res, r2, rm, sd.form,
                       sd.scratch, true, false);
      const geominfo& gcr = gm(ig + 1, 0);
      res_to_coarse(res, g, gm(ig, 1), g.nxpn, g.nypn, g.nzpn, g.nbpn, w.rc[ig + 1].view(), gcr, gcr.nxpn,
                    gcr.nypn, gcr.nzpn, gcr.nbpn);
      // The unknown on the next level is a correction, so the one left from an earlier descent
      // must be cleared.
      w.uc[ig + 1].fill(0.0);
      timing_add_level(ig, t0);
      igc = ig + 1;
    }
    if (control.me_verbose) console::line(console::always, "Coarse solution :");
    // On a process that drops out part way down, igc stops at its first idle level, and the coarse
    // solve is skipped there.
    if (!gm(igc, 0).idle) {
      const double t0 = dclock();
      const geominfo& g = gm(igc, 0);
      remove_mean_res(w.rc[igc].view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g);
      // The descent stops one level short of the coarsest, so this right-hand side still holds its
      // rotation part.
      if (rotation_free) remove_rotation_part(w.rc[igc].view(), g);
      if (mg.direct_coarse_soln) ORV_FAIL(local, "direct_coarse_soln needs updating");
      res0[igc] = smooth(level(f, sd, w, igc), mg.maxcoarseits, adjust_alpha, rfac, big, sd);
      // A ratio above 0.05 means the residual fell by less than a factor of 20 after the first
      // sweep.
      if (rfac > 0.05) console::line("    WARNING coarse grid residue reduction only", rfac);
      if (control.me_verbose) console::line(console::always, "---------------");
      timing_add_level(igc, t0);
    }
    for (int ic = ngrid; ic >= igend + 1; --ic) {
      const int igf = ic - 1;
      const geominfo& gf = gm(igf, 0);
      if (gf.idle) continue;
      const double t0 = dclock();
      const geominfo& gc = gm(ic, 0);
      const Level l = level(f, sd, w, igf);
      const FView<double, 5> corr = residual_view(w, gf);
      u_to_fine(w.uc[ic].view(), gc.nxpn, gc.nypn, gc.nzpn, gc.nbpn, gc, gm(ic, 2), corr, l.eta, l.a, gf.nxpn,
                gf.nypn, gf.nzpn, gf.nbpn, gf, gm(igf, 1), sd.form);
      const double am = sd.cycle.alpha_multi;
      const std::size_t n = corr.size();
      double* uu = l.u.data();
      const double* cc = corr.data();
      // The flat loop needs the solution and the correction to have identical bounds, ghosts
      // included. The minus sign goes with the sign of the restricted residual; changing one
      // requires changing the other.
      for (std::size_t k = 0; k < n; ++k) uu[k] -= am * cc[k];
      smooth(l, ncoarserelax(sd.cycle.nrelax2, igf, mg.more_coarse_its), adjust_alpha, rfac, res0[igf], sd);
      timing_add_level(igf, t0);
    }
    down_from = igend;
  }

  // The pressure is adjusted before the final residuals are computed, so that the returned norms
  // describe the field the caller receives.
  if (control.total_pressure) {
    const geominfo& g = gm(0, 0);
    enforce_pzerosurf(f.u, g);
  }
  const geominfo& g0 = gm(0, 0);
  Norms4 r2{}, rm{};
  calc_residue_all(f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), g0, g0.nxpn, g0.nypn, g0.nzpn, g0.nbpn,
                   residual_view(w, g0), r2, rm, sd.form, sd.scratch, false);
  rrms = r2;
  rmax = rm;
  timing_add(timing_t::vee, tcycle);
}

}  // namespace orv
