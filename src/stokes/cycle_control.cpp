#include "stokes/cycle_control.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "stokes/relax_kernels.hpp"
#include "stokes/residuals.hpp"
#include "stokes/rotation_mode.hpp"
#include "stokes/stokes_solve.hpp"
#include "parallel/field_layout.hpp"
#include "conditions/sidesbcs.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// Lateral departures of the right-hand side up to this fraction of its rms
// are rounding, not buoyancy.
constexpr double lateral_rounding = 1e-12;

// Where to look when a solve stops or stalls.
constexpr const char* contrast_hint =
    "  (strong viscosity contrasts: see the README section \"Strong viscosity contrasts\" for the settings that "
    "carry plastic and stagnant lids)";

// Severe divergence: process 0 reports, and every process is taken down.
[[noreturn]] void multigrid_failure() {
  if (control.me0) ORV_FAIL(local, std::string("ERROR : Severe problems with multigrid convergence\n") + contrast_hint);
  gsync();  // process 0's abort ends the wait
  ORV_FAIL_PRINTED(local);
}

// Lowers the damping of the cell smoother by one step of 0.1, alpha_cont
// when it is at least twice alpha_mom, else alpha_mom, each only while above
// 0.3, and says so; false when neither can be lowered.
bool lower_cell_damping(RelaxFactors& fac) {
  if (fac.alpha_cont >= 2 * fac.alpha_mom && fac.alpha_cont > 0.3) {
    fac.alpha_cont -= 0.1;
    console::line("  ***Adjusting alpha_cont to ", fac.alpha_cont);
    return true;
  }
  if (fac.alpha_mom > 0.3) {
    fac.alpha_mom -= 0.1;
    console::line("  ***Adjusting alpha_mom to ", fac.alpha_mom);
    return true;
  }
  return false;
}

// The largest alpha_mom at which the sweep that corrects vx, vy and vz
// together from one residual stays stable in three dimensions. Each
// momentum residual holds the cross-derivative terms of the other two
// components (d/dy(eta dvy/dx) and d/dz(eta dvz/dx) in the x equation), so
// on a compressive checkerboard the three corrections of a cell's faces add
// up: with a constant viscosity the operator scaled by its diagonal reaches
// 3 there, where the classic sweep, which moves one component after the
// other, sees at most 2. The continuity sweep takes part of it back; on a
// 16^3 box from a random field the sweep changes the residual per step by
// 0.93 at 0.7, 0.98 at 0.8, 1.04 at 0.85 and 1.19 at 1.0 (in two
// dimensions, with one cross term, it is stable up to 1.1).
constexpr double simultaneous_alpha_mom = 0.7;

// With the simultaneous sweep in three dimensions: lowers alpha_mom by 0.1,
// to no less than simultaneous_alpha_mom, and says so; false when it is
// there already.
bool lower_simultaneous_damping(RelaxFactors& fac) {
  if (fac.alpha_mom <= simultaneous_alpha_mom) return false;
  fac.alpha_mom = fac.alpha_mom - 0.1 < simultaneous_alpha_mom + 1e-9 ? simultaneous_alpha_mom : fac.alpha_mom - 0.1;
  console::line("  ***Adjusting alpha_mom to ", fac.alpha_mom);
  return true;
}

// A rise of the measure beyond its own rounding: the measure is a root of
// a sum of squares over the cells and processes, whose order of summation
// alone moves it by many units in the last place; a stall at that level is
// no divergence.
bool rises(double r, double reslast) {
  return r > reslast * (1.0 + 1e3 * std::numeric_limits<double>::epsilon());
}

}  // namespace

double rhs_scale(FView<const double, 5> rhs, FView<const double, 5> eta, const geominfo& g, bool normalize) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The z component in the cell layout the statistics read.
  FArray<double, 4> rz(scalar_layout(g));
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) rz(i, j, k, ib) = rhs(i, j, k, ib, 3);
  const double lateral = rhsratio_rms(rz, component(eta, viscostuff.ezz), g, normalize);
  // The rms of the momentum components over the owned cells.
  double s[2] = {0.0, 0.0};
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
          for (int c = 1; c <= 3; ++c) s[0] += rhs(i, j, k, ib, c) * rhs(i, j, k, ib, c);
          s[1] += 1.0;
        }
  grsum(s, 2, g);
  const double whole = std::sqrt(s[0] / s[1]);
  // A laterally uniform right-hand side (a layered start, where the layer
  // means of the buoyancy have been removed) leaves a departure at the level
  // of rounding only; scaling by it would make every residual look huge.
  // Such a departure counts as none, and the whole right-hand side scales.
  if (std::isnan(lateral) || std::isnan(whole)) return std::numeric_limits<double>::quiet_NaN();
  return lateral > lateral_rounding * whole ? lateral : whole;
}

double continuity_factor(double rms, bool normalize) {
  const double num = normalize ? 1.0 : viscostuff.eta0;
  return num / (grid.domain_depth * refstat.density0 * rms);
}

double residual_measure(const std::array<double, 4>& rrms, double rms, double contfac, bool momentum_only) {
  const double mom = std::max(std::max(rrms[0], rrms[1]), rrms[2]) / rms;
  return momentum_only ? mom : std::max(mom, contfac * rrms[3]);
}

double initial_residual_scale(const std::array<double, 4>& rrms, bool normalize, bool momentum_only) {
  double s = std::max(std::max(rrms[0], rrms[1]), rrms[2]);
  if (!momentum_only) {
    const double num = normalize ? 1.0 : viscostuff.eta0;
    s = std::max(s, rrms[3] * grid.domain_depth * refstat.density0 / num);
  }
  return s;
}

void report_visc_iteration(int pass, double change) {
  console::form("(a,i5,a,1pe12.4)", "Viscosity Iteration ", pass, ": rms change = ", change);
}

int vee_cycles(const FinestFields& fin, SolverData& sd, double resmax, const ViscosityRefresh* refresh) {
  const iterpars_t& it = sd.settings.iter;
  const WallValues& walls = sd.form.walls();
  const geominfo& g0 = sd.levels.gm(0, 0);
  const int nx = g0.nxpn, ny = g0.nypn, nz = g0.nzpn, nb = g0.nbpn;
  CycleWork& w = sd.work;
  w.allocate(sd.levels.gm, sd.levels.ngrid);
  const FView<double, 5> res(w.restmp.data(), vp_layout(g0));

  double rms = rhs_scale(fin.rhs, fin.eta, g0, it.normalize_res_by_eta);
  if (!std::isfinite(rms)) ORV_FAIL(collective, without_newline(free_line("ERROR in vee_cycles: right-hand side scale", rms)));
  // Where the walls leave the shell's rotation free, the cycles solve with
  // a copy of the right-hand side that takes up the residual's part along
  // that rotation after every residual of the finest level.
  const bool rotation_free = shell_rotation_free();
  FinestFields f = fin;
  if (rotation_free) {
    const auto b = vp_layout(g0);
    bool same = sd.rhs_balanced.allocated();
    for (int d = 0; d < 5 && same; ++d)
      same = sd.rhs_balanced.lbound(d + 1) == b[d].lo && sd.rhs_balanced.ubound(d + 1) == b[d].hi;
    if (!same) sd.rhs_balanced.allocate(b);
    const std::size_t n = fin.rhs.size();
    const double* src = fin.rhs.data();
    double* dst = sd.rhs_balanced.data();
    for (std::size_t k = 0; k < n; ++k) dst[k] = src[k];
    f.rhs = sd.rhs_balanced.view();
  }
  std::array<double, 4> rrms{}, rmax{};
  // The finest residual of the current u into res, rrms and rmax (with
  // vee_cycle's residual already in res when `have` is set), its rotation
  // part moved into the right-hand side copy. Only the norms and the owned
  // cells are read (the next cycle forms its own residual): the residual's
  // ghosts are left alone.
  const auto finest_residual = [&](bool have) {
    if (!have)
      calc_residue_all(f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), g0, nx, ny, nz, nb, res, rrms, rmax, sd.form,
                       sd.scratch, false);
    if (!rotation_free) return;
    double c[3];
    rotation_part(res, g0, c);
    add_rotation(sd.rhs_balanced.view(), g0, c, 1.0);
    calc_residue_all(f.u, f.rho, f.eta, f.rhs, sd.aall[0].view(), g0, nx, ny, nz, nb, res, rrms, rmax, sd.form,
                     sd.scratch, false);
  };
  // The walls' velocities (moving lids, imposed plates) enter through the
  // ghosts: set them before the initial residual, which would otherwise
  // miss the flow they drive and make the first cycle look divergent.
  vp_sidesbcs(f.u, g0, walls);
  finest_residual(false);
  // No buoyancy to compare with (a zero right-hand side, flow driven by the
  // walls): the initial residual is the scale.
  if (rms == 0.0) rms = initial_residual_scale(rrms, it.normalize_res_by_eta);
  console::form("(a,1pe10.2)", it.normalize_res_by_eta ? "rms (rhs/eta) :" : "rms rhs :", rms);
  if (rms == 0.0) {
    // Right-hand side and residual are both zero: the field is exact.
    console::form("(a,i4,f10.5,4(1pe11.4))", "  Initial rrms :", 0, sd.cycle.alpha_multi, 0.0, 0.0, 0.0, 0.0);
    return 0;
  }
  const double contfac = continuity_factor(rms, it.normalize_res_by_eta);
  double reslast = residual_measure(rrms, rms, contfac);
  console::form("(a,i4,f10.5,4(1pe11.4))", "  Initial rrms :", 0, sd.cycle.alpha_multi, rrms[0] / rms, rrms[1] / rms,
                rrms[2] / rms, contfac * rrms[3]);
  gflush();

  // The measure the solve starts from and the damping it starts with: a
  // solve whose damping a stall drives down to its limit while the residual
  // is no larger than at its start has not diverged.
  const double res_start = reslast;
  const double alpha_start = sd.cycle.alpha_multi;
  bool stalled = false;
  const DivergencePolicy policy = sd.form.row->divergence;
  const bool cell = policy == DivergencePolicy::cell_tuning;
  const bool simultaneous =
      policy == DivergencePolicy::lower_sweep_damping && !control.twod_xz && !control.twod_yz;
  CycleTuning& tune = sd.cycle;
  int iter = 1;
  while ((iter <= it.maxits && reslast > resmax) || iter <= it.minits) {
    if (it.inner_eta_iter && iter > 1) {
      ORV_CHECK(refresh != nullptr, "a viscosity refresh between cycles needs the viscosity's fields");
      report_visc_iteration(iter, new_visc_stencil_multi(*refresh, f.u, f.rho, sd));
    }
    // Nor does the solution keep what the smoothing added along the
    // rotation: left in, it would drift from cycle to cycle, and solves to
    // different tolerances would differ by more than their residuals.
    if (rotation_free) {
      remove_rotation_part(f.u, g0);
      vp_sidesbcs(f.u, g0, walls);
    }
    const double alpha_used = tune.alpha_multi;
    vee_cycle(f, sd, w, rmax, rrms);
    finest_residual(true);
    const double r = residual_measure(rrms, rms, contfac);
    if (!std::isfinite(r))
      ORV_FAIL(collective, without_newline(free_line("ERROR in vee_cycles: residual measure not finite after cycle", iter)));
    console::form("(a,i4,f10.5,4(1pe11.4))", "  Cycle & rrms :", iter, alpha_used, rrms[0] / rms, rrms[1] / rms,
                  rrms[2] / rms, contfac * rrms[3]);
    gflush();
    if (cell) {
      if (r > reslast && r <= 1e5 && lower_cell_damping(sd.relax)) {
        // A diverging cycle: the Jacobi sweep of the cell smoother corrects
        // each interior face from both of its cells, and where the viscosity
        // jumps the two corrections nearly coincide, so the face moves by up
        // to twice alpha_mom. More sweeps would only diverge faster: the
        // damping is lowered instead (the level smoothing does the same for
        // a level that diverges within its sweeps).
      } else if (iter > 1 && r > 0.4 * reslast) {
        if (tune.nrelax1 <= 39 && tune.nrelax2 <= 39) {
          tune.nrelax1 = std::min(40, std::max(tune.nrelax1 + 2, (4 * tune.nrelax1) / 3));
          tune.nrelax2 = std::min(40, std::max(tune.nrelax2 + 2, (4 * tune.nrelax2) / 3));
          console::form("(a,2i4)", "  Slow convergence - increasing nrelax1,2 to:", tune.nrelax1, tune.nrelax2);
        }
        if ((tune.nrelax1 == 40 && rises(r, reslast)) || r > 1e5) {
          // A cycle that meets the target, or a stall below the solve's
          // initial residual, is no divergence: the solve ends there.
          if (r > 1e5 || !(r <= std::max(resmax, res_start))) multigrid_failure();
          if (r > resmax) stalled = true;
        }
      } else if (r < resmax) {
        if (r < 0.1 * reslast) {
          tune.nrelax1 = std::max(2, tune.nrelax1 - 1);
          tune.nrelax2 = std::max(2, tune.nrelax2 - 1);
        }
        console::line("       nrelax = ", tune.nrelax1, tune.nrelax2);
      }
    } else if ((iter > 1 || r > 5) && rises(r, reslast)) {
      // A diverging cycle of the simultaneous sweep set above its stable
      // damping: the sweep itself amplifies, which no coarse correction
      // mends (halving alpha_multi down to its limit only ended the run);
      // its damping is lowered instead.
      if (!(simultaneous && lower_simultaneous_damping(sd.relax))) {
        console::line("  Diverging - reducing multi alpha");
        tune.alpha_multi *= 0.5;
        if (tune.alpha_multi < 0.02) {
          // Halved to the limit by small rises of a residual that the
          // cycles no longer lower (a stall, often where a lid yields and
          // the coarse levels cannot follow the narrow weak zone) is no
          // divergence while the residual is no larger than the solve's
          // initial one: the solve ends with that residual, and the
          // halvings the stall caused are undone.
          if (!(r <= res_start)) multigrid_failure();
          stalled = true;
        }
      }
    }
    // The measure the next cycle is judged against: that of the state it
    // starts from.
    double next_base = r;
    if (r > reslast && r > 100) {
      console::line("             - Zeroing solution");
      f.u.fill(0.0);
      // Compared with the blown-up measure, a restart that diverges again
      // would pass for converging (no damping, no wipe) until it grew past
      // the old blow-up: the restart is judged against the zero field.
      finest_residual(false);
      next_base = residual_measure(rrms, rms, contfac);
    }
    tune.alpha_multi = std::min(1.0, 1.05 * tune.alpha_multi);
    ++iter;
    gflush();
    reslast = next_base;
    if (stalled) {
      tune.alpha_multi = alpha_start;
      // One line (each fformat record ends its own line), then the hint.
      console::text(console::always,
                    fformat("(a,1pe10.3,a,1pe10.3,a,1pe10.3,a)", "WARNING: multigrid stalled at relative residual ",
                            reslast, " (errmax", resmax, ", initial", res_start, "); the solve ends here") +
                        contrast_hint + '\n');
      break;
    }
  }
  if (reslast > resmax) console::line(console::always, "WARNING: CONVERGENCE CRITERION NOT SATISFIED");
  return iter - 1;
}

}  // namespace orv
