/*
 * Solves T - c L(T) = r for the temperature after an implicit conduction step, where L is the
 * conduction operator. The entry point, diffusion_solve, screens the incoming field, brings a
 * radiative surface up to date, runs either the dense or the multigrid solver, publishes the new
 * core temperature and screens the result. Both solvers measure their error with the same residual
 * routine, which the damped relaxation also uses for its corrections. Wall conditions reach the
 * operator through the ghost layers of the temperature, so these must be refreshed after a change
 * to the interior and before the next residual.
 */
#include "energy/implicit_conduction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/radiative_surface.hpp"
#include "conditions/sidesbcs.hpp"
#include "energy/conduction.hpp"
#include "multigrid/coarse_coefficients.hpp"
#include "multigrid/dense_lu.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "multigrid/scalar_transfer.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"

namespace orv {
namespace {

bool begins(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Cells the operator visits: the whole row, or the block's own part of it
// on the spherical grids (Yin-Yang overlap).
int row_lo(const geominfo& g, int iy) { return control.spherical ? g.yy_ixmin(iy) : 0; }
int row_hi(const geominfo& g, int iy, int nx) { return control.spherical ? g.yy_ixmax(iy) : nx - 1; }

// Implicit core coupling after a finest-level sweep: the bottom wall takes
// the core temperature that balances the area-mean conductive flux through
// it over the step (e_core), from global sums that every process holds.
void core_coupling(const FView<double, 4>& t, const FView<const double, 5>& tcond, double e_core, int nx, int ny,
                   int nb, const geominfo& g, const WallValues& w) {
  // s[0] gathers area times conductivity and s[1] the same times the cell temperature, so s1 and
  // s2 below are area means.
  double s[2] = {0, 0};
  if (g.bot)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          const double w = g.darea(ix, iy) * tcond(ix, iy, 0, ib, 3);
          s[0] += w;
          s[1] += w * t(ix, iy, 0, ib);
        }
  // The sum involves the processes of the whole grid, so those away from the bottom wall must take
  // part before they return on the next lines.
  grsum(s, 2, g);
  const double s1 = s[0] / g.garea, s2 = s[1] / g.garea;
  if (!g.bot) return;
  // Solves tcmb = bott_val + e_core (s2 - s1 tcmb - dz km) for tcmb, so the flux uses the new wall
  // temperature, not the old one. With bott_val 1, e_core 0.5, s1 2, s2 1 and no km term, tcmb is
  // 1.5/2 = 0.75.
  const double tcmb = (w.bott_val + e_core * (s2 - g.dz(0, 0) * w.km_dta_dr_cmb_mean)) / (1 + e_core * s1);
  // The ghost value is set so that its mean with the first cell is tcmb. The loops include the
  // side ghosts, whose first-layer values must therefore already be current.
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) t(ix, iy, -1, ib) = 2 * tcmb - t(ix, iy, 0, ib);
}

// The correction of a coarse level vanishes on the top and bottom walls.
void zero_on_walls(const FView<double, 4>& t, int nx, int ny, int nz, int nb, const geominfo& g) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        // Opposite signs on the two sides of the wall put their mean, the wall value, at zero: a
        // cell of 0.3 gets a ghost of -0.3.
        if (g.bot) t(ix, iy, -1, ib) = -t(ix, iy, 0, ib);
        if (g.top) t(ix, iy, nz, ib) = -t(ix, iy, nz - 1, ib);
      }
}

}  // namespace

// A negative temperature is reported, replaced by topt and the run goes on; a value above 50000 or
// a NaN stops it. Exactly 0 and exactly 50000 pass.
void check_t_out_of_range(const FView<double, 4>& t, int nx, int ny, int nz, int nb, const char* text, double topt) {
  const geominfo& gl = grid.gl;
  const std::string label(text);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          const double v = t(ix, iy, iz, ib);
          // A NaN fails this comparison and so falls through to the branch that stops the run.
          if (v < 0) {
            console::line(console::each_always, "WARNING: " + label + " T<0", ix, iy, iz, ib, v);
            for (int k : {iz + 1, iz, iz - 1})
              console::line(console::each_always, t(ix, iy - 1, k, ib), t(ix, iy, k, ib), t(ix, iy + 1, k, ib));
            t(ix, iy, iz, ib) = topt;
            // In the top layer the ghost above is reset as well, otherwise the wall value, the
            // mean of the two, would still reflect the rejected temperature.
            if (iz + gl.iz0 == grid.nztot - 1) t(ix, iy, iz + 1, ib) = topt;
          } else if (v > 50000 || std::isnan(v)) {
            // Met by this process only: take the whole run down.
            ORV_FAIL(local, without_newline(free_line("ERROR: " + label + (v > 50000 ? " T>50000" : " T is not a number"),
                                                  ix, iy, iz, ib, v)));
          }
        }
}

// With which = 0 the residual is only measured and res stays untouched; 1 stores the residual, 2
// stores the correction that relaxation adds. In the latter two cases res is zeroed first, so
// ghosts and cells outside the visited rows hold zero. The rrms returned is the mean absolute
// residual over the whole grid, while rmax covers this process's cells alone.
void res_corr_diffusion(const FView<const double, 4>& t, const FView<const double, 5>& tcond,
                        const FView<const double, 4>& c, const FView<const double, 4>& r, int nx, int ny, int nz,
                        int nb, const geominfo& g, int which, const FView<double, 4>& res, double& rrms, double& rmax) {
  if (control.cylindrical) ORV_FAIL(collective, "res_diffusion:cylindrical not implemented");
  if (which != 0) res.fill(0.0);
  double sum = 0;
  rmax = 0;
  for (int iz = 0; iz < nz; ++iz) {
    const ConductionLayer L = conduction_layer(g, iz);
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = row_lo(g, iy); ix <= row_hi(g, iy, nx); ++ix) {
          const ConductionWeights w = conduction_weights(L, g, tcond, ix, iy, ib, false);
          const double cc = c(ix, iy, iz, ib);
          const double rs = t(ix, iy, iz, ib) - cc * conduction_term(w, t, ix, iy, iz, ib) - r(ix, iy, iz, ib);
          if (which == 1) res(ix, iy, iz, ib) = rs;
          // The diagonal of the operator is 1 + cc times the sum of the weights, so this is a
          // Jacobi step: a residual of 0.6 with cc w.sum() = 2 gives a correction of -0.2.
          if (which == 2) res(ix, iy, iz, ib) = -rs / (1 + cc * w.sum());
          sum += std::abs(rs);
          rmax = std::max(rmax, std::abs(rs));
        }
  }
  grsum(&sum, 1, g);
  rrms = sum / (static_cast<double>(nx) * ny * nz * nb * g.nnodes);
  // A NaN residual is caught through the sum, which carries it along; std::max above would keep
  // the old rmax and hide it.
  ORV_CHECK(std::isfinite(rrms), "residual of the implicit conduction is not finite");
}

// Sweeps until the mean residual is no longer above errmax or maxnrelax sweeps are done. An errmax
// of 0 therefore asks for a fixed number of sweeps, unless the residual reaches exactly zero.
void relax_diffusion(const FView<double, 4>& t, const FView<const double, 5>& tcond, const FView<const double, 4>& c,
                     const FView<const double, 4>& r, double e_core, int nx, int ny, int nz, int nb,
                     const geominfo& g, const WallValues& walls, double errmax, int maxnrelax, bool fine_grid) {
  if (control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical poisson not implemented");
  if (errmax >= 1e6 || maxnrelax < 1) return;
  FArray<double, 4> corr(scalar_layout(g));
  double rrms = 1e6, rmax = 0;
  for (int sweep = 1;; ++sweep) {
    res_corr_diffusion(t, tcond, c, r, nx, ny, nz, nb, g, 2, corr, rrms, rmax);
    // The corrections of the whole grid are computed before one is added, so the result does not
    // depend on cell order. The flat loop needs t and corr to share the layout of g; ghosts
    // receive a zero correction and are renewed below.
    for (std::size_t k = 0; k < t.size(); ++k) t.flat(k) += timestep.diffusion_alpha * corr.flat(k);
    if (fine_grid) {
      t_sidesbcs(t, g, walls);
      // Must follow t_sidesbcs, since it replaces the bottom ghosts set there and reads the side
      // ghosts of the first layer.
      if (refstat.core_cooling) core_coupling(t, tcond, e_core, nx, ny, nb, g, walls);
    } else {
      scalar_sidesbcs(t, g, -1.0);
      zero_on_walls(t, nx, ny, nz, nb, g);
    }
    if (control.me_verbose) console::line(console::always, "relax_diffusion:", nx, ny, nz, rrms);
    // rrms was measured before this sweep's correction was added, so the field returned has had
    // one more update than the residual tested here.
    if (!(rrms > errmax) || sweep + 1 > maxnrelax) break;
  }
}

void diffusion_multig_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond,
                            const FView<const double, 4>& c, const FView<const double, 4>& r, double e_core, int nx,
                            int ny, int nz, int nb, const geominfo& g, LevelHierarchy& levels,
                            const WallValues& walls) {
  const timestep_t& ts = timestep;
  if (begins(bcs.topt_mode, "radiative")) ORV_FAIL(collective, "radiative Tsurf not implemented in diffusion_multig_solve");
  // The hierarchy must be ready before its geometry and number of levels are read below.
  ensure_levels(false, levels);
  const geominfo_levels& gm = levels.gm;
  const int ngrid = levels.ngrid;
  // Coefficients of every coarse level, made from the next finer one.
  std::vector<FArray<double, 5>> kc(static_cast<std::size_t>(ngrid + 1));
  // Entry 0 stays empty in both lists, because the finest level uses the caller's arrays.
  std::vector<FArray<double, 4>> cc(kc.size());
  for (int ig = 1; ig <= ngrid; ++ig) {
    const geominfo& gf = gm(ig - 1, 0);
    const geominfo& gc = gm(ig, 0);
    kc[ig].allocate(multi_layout(gc, 3));
    cc[ig].allocate(scalar_layout(gc));
    // Level 1 is built from the caller's coefficients and each deeper one from the level just
    // finished, so the loop has to run from fine to coarse.
    const FView<const double, 5> kf = ig == 1 ? tcond : FView<const double, 5>(kc[ig - 1].view());
    const FView<const double, 4> cf = ig == 1 ? c : FView<const double, 4>(cc[ig - 1].view());
    tcond_to_coarse(kf, gf, gm(ig - 1, 1), gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, kc[ig].view(), gc, gc.nxpn, gc.nypn,
                    gc.nzpn, gc.nbpn);
    rho_to_coarse(cf, gf.nxpn, gf.nypn, gf.nzpn, gf.nbpn, gf, gm(ig - 1, 1), cc[ig].view(), gc.nxpn, gc.nypn,
                  gc.nzpn, gc.nbpn, gc);
  }
  const double rhsrms = gfield_rms(r, g, false);
  console::line("   Diffusion: rms. RHS = ", rhsrms);
  FArray<double, 4> tmp(scalar_layout(g));
  double rrms, rmax;
  res_corr_diffusion(t, tcond, c, r, nx, ny, nz, nb, g, 0, tmp, rrms, rmax);
  console::line(console::always, "   Diffusion initial res:", rrms / rhsrms);
  if (ts.diffusion_maxits < 1) ORV_FAIL(collective, "ERROR: convergence failure in diffusion_multi");
  const double start = 2 * rhsrms / rhsrms;
  if (start > ts.diffusion_errmax) {
    for (int cycle = 1;; ++cycle) {
      // One V-cycle: damped sweeps down the levels with restricted
      // residuals, the coarsest level relaxed, corrections prolonged and
      // subtracted on the way up.
      std::vector<FArray<double, 4>> tc(kc.size()), rc(kc.size());
      // Holds each level's residual after its downward sweeps, from which the upward sweeps derive
      // their target.
      std::vector<double> rrmsg(kc.size(), 0.0);
      // Every level works in its own layout: a coarse level on fewer
      // processes holds more cells per process than the finest one.
      for (int ig = 1; ig <= ngrid; ++ig) {
        tc[ig].allocate(scalar_layout(gm(ig, 0)));
        rc[ig].allocate(scalar_layout(gm(ig, 0)));
      }
      // Runs one piece of code on any level. Level 0 gets the real temperature and right-hand
      // side, with the flag that selects the physical wall conditions; the others get a
      // correction, a restricted residual and zero walls.
      auto level = [&](int ig, auto&& fn) {
        const geominfo& gg = gm(ig, 0);
        if (ig == 0)
          fn(t, tcond, c, FView<const double, 4>(r), nx, ny, nz, nb, gg, true);
        else
          fn(tc[ig].view(), FView<const double, 5>(kc[ig].view()), FView<const double, 4>(cc[ig].view()),
             FView<const double, 4>(rc[ig].view()), gg.nxpn, gg.nypn, gg.nzpn, gg.nbpn, gg, false);
      };
      for (int ig = 0; ig < ngrid; ++ig) {
        const geominfo& gc = gm(ig + 1, 0);
        level(ig, [&](const FView<double, 4>& s, const FView<const double, 5>& k, const FView<const double, 4>& cf,
                      const FView<const double, 4>& rf, int x, int y, int z, int b, const geominfo& gg, bool fine) {
          relax_diffusion(s, k, cf, rf, e_core, x, y, z, b, gg, walls, 0.0, ts.diffusion_nrelax, fine);
          FArray<double, 4> wk(scalar_layout(gg));  // in the level's own layout
          const FView<double, 4> w = wk.view();
          double rm;
          res_corr_diffusion(s, k, cf, rf, x, y, z, b, gg, 1, w, rrmsg[static_cast<std::size_t>(ig)], rm);
          // The restricted residual, operator times field minus right-hand side, becomes the
          // right-hand side of the next coarser level.
          scalar_to_coarse(w, x, y, z, b, gg, gm(ig, 1), rc[ig + 1].view(), gc.nxpn, gc.nypn, gc.nzpn, gc.nbpn, gc,
                           1);
        });
        // The coarse unknown is a correction, so zero is its starting guess; it must be in place
        // before that level is relaxed.
        tc[ig + 1].fill(0.0);
      }
      // With ngrid = 0 both level loops are empty and this call relaxes the caller's temperature
      // directly.
      level(ngrid, [&](const FView<double, 4>& s, const FView<const double, 5>& k, const FView<const double, 4>& cf,
                       const FView<const double, 4>& rf, int x, int y, int z, int b, const geominfo& gg, bool fine) {
        relax_diffusion(s, k, cf, rf, e_core, x, y, z, b, gg, walls, 0.0, level_settings(levels).maxcoarseits, fine);
      });
      for (int ig = ngrid - 1; ig >= 0; --ig) {
        const geominfo& gc = gm(ig + 1, 0);
        level(ig, [&](const FView<double, 4>& s, const FView<const double, 5>& k, const FView<const double, 4>& cf,
                      const FView<const double, 4>& rf, int x, int y, int z, int b, const geominfo& gg, bool fine) {
          FArray<double, 4> wk(scalar_layout(gg));  // in the level's own layout
          const FView<double, 4> w = wk.view();
          scalar_to_fine(tc[ig + 1].view(), gc.nxpn, gc.nypn, gc.nzpn, gc.nbpn, gc, w, x, y, z, b, gg, gm(ig, 1), 1);
          // The coarse level solves for the error, current value minus solution, hence the
          // subtraction: a cell at 5 whose solution is 4 has an error of 1 and goes to 4.
          for (std::size_t q = 0; q < s.size(); ++q) s.flat(q) -= w.flat(q);
          // Going up, sweeps stop at a tenth of the residual stored on the way down, or at 100
          // times the usual count: a stored 0.02 gives a target of 0.002.
          relax_diffusion(s, k, cf, rf, e_core, x, y, z, b, gg, walls, 0.1 * rrmsg[static_cast<std::size_t>(ig)],
                          100 * ts.diffusion_nrelax, fine);
        });
      }
      res_corr_diffusion(t, tcond, c, r, nx, ny, nz, nb, g, 0, tmp, rrms, rmax);
      const double rel = rrms / rhsrms;
      console::line("   Diffusion V-cycle:", cycle, rel);
      if (!(rel > ts.diffusion_errmax)) break;
      // The last permitted cycle is tested for convergence first, so failure is declared only if
      // that one also misses the tolerance.
      if (cycle + 1 > ts.diffusion_maxits) ORV_FAIL(collective, "ERROR: convergence failure in diffusion_multi");
    }
  }
}

void diffusion_direct_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond,
                            const FView<const double, 4>& c, const FView<const double, 4>& r, double e_core, int nx,
                            int ny, int nz, int /*nb*/, const geominfo& g, WallValues& walls) {
  console::line("  Direct solver for implicit diffusion");
  if (control.yinyang) ORV_FAIL(collective, "ERROR: diffusion_direct_solve + yin-yang not implemented");
  if (g.nnodes > 1) ORV_FAIL(collective, "ERROR: diffusion_direct_solve only implemented on one core");
  auto p_side = [](const std::string& s) { return s.find('p') != std::string::npos; };
  if (p_side(bcs.x_bc.substr(0, 2)) || p_side(bcs.y_bc.substr(0, 2)) || bcs.top_permeable || bcs.bot_permeable)
    ORV_FAIL(collective, "ERROR: permeable sides not implemented in diffusion_direct_solve");
  if (control.cylindrical) ORV_FAIL(collective, "diffusion_direct_solve: cylindrical not implemented");
  FArray<double, 4> none(scalar_layout(g));
  double rrms, rmax;
  res_corr_diffusion(t, tcond, c, r, nx, ny, nz, 1, g, 0, none, rrms, rmax);
  console::line("  Initial residue rms & max=", rrms, rmax);
  console::line("    Assembling full matrix for LINPACK");
  // In these two cases the bottom wall temperature is not known beforehand and joins the system as
  // one more unknown, numbered nn after all cells.
  const bool extra = bcs.bott_mode.rfind("iso0flux", 0) == 0 || refstat.core_cooling;
  const std::int64_t n = static_cast<std::int64_t>(nx) * ny * nz;
  const std::int64_t nn = n + (extra ? 1 : 0);
  FArray<double, 2> m = allocate_dense_matrix(nn, "diffusion_direct_solve");
  FArray<double, 1> rhs(Range{1, static_cast<int>(nn)}), z(Range{1, static_cast<int>(nn)});
  FArray<int, 1> ipvt(Range{1, static_cast<int>(nn)});
  // Row numbers start at 1 with x running fastest: for nx = 4 and ny = 3, cell (1, 2, 1) is 1 + 8
  // + 12 + 1 = 22.
  auto p = [&](int ix, int iy, int iz) { return static_cast<int>(ix + nx * iy + static_cast<std::int64_t>(nx) * ny * iz + 1); };
  // A single cell in a periodic direction would be its own neighbour, so the wrap is used only
  // with two or more cells.
  const bool xper = bcs.x_periodic && nx > 1, yper = bcs.y_periodic && ny > 1;
  for (int iz = 0; iz < nz; ++iz) {
    const ConductionLayer L = conduction_layer(g, iz);
    const bool bottom = iz + g.iz0 == 0 && g.bot, top = iz + g.iz0 == grid.nztot - 1 && g.top;
    // At a fixed wall temperature the ghost is 2 Twall - T, so the difference ghost - T equals 2
    // (Twall - T) and the weight doubles. A factor of 0 removes the wall flux.
    const double lower = bottom ? (begins(bcs.bott_mode, "iso") ? 2.0 : 0.0) : 1.0;
    double upper = 1.0;
    if (top) upper = begins(bcs.topt_mode, "iso") || begins(bcs.topt_mode, "TidallyLocked") ? 2.0 : 0.0;
    const bool radiative = top && begins(bcs.topt_mode, "radiative");
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        const int row = p(ix, iy, iz);
        const double cc = c(ix, iy, iz, 1);
        const ConductionWeights w = conduction_weights(L, g, tcond, ix, iy, 1, false);
        double e = cc * w.xp, wv = cc * w.xm, no = cc * w.yp, so = cc * w.ym;
        // A radiative top: the balance linearised about the current surface
        // temperature makes the wall temperature f T + bt of the cell's T.
        double o = upper, bt = 0;
        if (radiative) {
          const double hlf = bcs.atmosphere_heatloss_factor, ts = walls.tsurf(ix, iy, 1);
          const double sigma = stefan_boltzmann / hlf, tau = meltstuff.magma_toptbl_const / hlf;
          const double ra = 4 * sigma * ts * ts * ts / (3 * tau * ts * ts + 1);
          const double koh = tcond(ix, iy, iz + 1, 1, 3) / g.dz(1, iz);
          const double fraction = koh / (koh + ra);
          bt = (ra * (ts + tau * ts * ts * ts) - sigma * (std::pow(ts, 4) - std::pow(bcs.tsurf_eqm, 4)) +
                walls.km_dta_dr_surf(ix, iy, 1)) /
               (koh + ra);
          // The ghost is 2 (f T + bt) - T, which leaves 2 (1 - f) on the cell's own T. With koh 3
          // and ra 1, f is 0.75 and o is 0.5; a large ra tends to the fixed-temperature factor 2,
          // a vanishing one to an insulating 0.
          o = 2 * (1 - fraction);
        }
        const double u = o * cc * w.zp, b = lower * cc * w.zm;
        auto neighbour = [&](double& weight, int col, bool exists) {
          if (!exists) {
            // The weight is cleared through the reference, so a missing neighbour also drops out
            // of the diagonal and the side becomes insulating. The diagonal must therefore be
            // formed after the four calls.
            weight = 0;
            return;
          }
          // Subtracts rather than assigns because, with two cells in a periodic row, both
          // neighbours are the same column and their weights must add.
          m(row, col) -= weight;
        };
        neighbour(e, ix < nx - 1 ? p(ix + 1, iy, iz) : p(0, iy, iz), ix < nx - 1 || xper);
        neighbour(wv, ix > 0 ? p(ix - 1, iy, iz) : p(nx - 1, iy, iz), ix > 0 || xper);
        neighbour(no, iy < ny - 1 ? p(ix, iy + 1, iz) : p(ix, 0, iz), iy < ny - 1 || yper);
        neighbour(so, iy > 0 ? p(ix, iy - 1, iz) : p(ix, ny - 1, iz), iy > 0 || yper);
        if (!top) m(row, p(ix, iy, iz + 1)) -= u;
        if (!bottom) m(row, p(ix, iy, iz - 1)) -= b;
        m(row, row) += 1 + e + wv + no + so + u + b;
        double rv = r(ix, iy, iz, 1);
        if (top) {
          if (begins(bcs.topt_mode, "iso"))
            rv += u * walls.topt_val;
          else if (begins(bcs.topt_mode, "TidallyLocked"))
            rv += u * walls.tsurf(ix, iy, 1);
          else if (radiative)
            rv += 2 * cc * w.zp * bt;  // u bt / (1 - f), without dividing by a vanishing 1 - f
          else
            ORV_FAIL(collective, "ERROR in diffusion_direct_solve: unrecognised topT_mode");
        }
        if (bottom) {
          if (extra)
            m(row, static_cast<int>(nn)) -= b;
          else if (begins(bcs.bott_mode, "iso"))
            rv += b * walls.bott_val;
          else
            ORV_FAIL(collective, fformat("(a,a16,a)", "ERROR in diffusion_direct_solve: botT_mode: ", bcs.bott_mode,
                               "not implemented"));
        }
        rhs(row) = rv;
      }
  }
  if (extra) {
    double kcmb = 0;
    if (g.bot)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) kcmb += g.darea(ix, iy) / g.garea * tcond(ix, iy, 0, 1, 3);
    grsum(&kcmb, 1, g);
    const int last = static_cast<int>(nn);
    m(last, last) = 1;
    if (refstat.core_cooling) {
      // The last row states the same balance as core_coupling, with the cell temperatures moved to
      // the left-hand side and the row divided by den so that its diagonal is 1.
      const double den = 1 + kcmb * e_core;
      rhs(last) = (walls.bott_val - e_core * walls.km_dta_dr_cmb_mean * g.dz(0, 0)) / den;
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          m(last, p(ix, iy, 0)) = -g.darea(ix, iy) / g.garea * tcond(ix, iy, 0, 1, 3) * e_core / den;
    } else {
      // Without core cooling the wall takes the conductivity-weighted mean of the first layer,
      // shifted by the km term. With equal areas and conductivities, cells at 3 and 5 and no km
      // term, it is 4.
      rhs(last) = -g.dz(0, 0) * walls.km_dta_dr_cmb_mean / kcmb;
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) m(last, p(ix, iy, 0)) = -g.darea(ix, iy) / g.garea * tcond(ix, iy, 0, 1, 3) / kcmb;
    }
  }
  console::line(console::each, "    Calling LINPACK solver");
  double rcond = 0;
  // Factors m in place and fills ipvt, both of which dgesl needs. rcond estimates the reciprocal
  // condition number, so a value near zero signals a nearly singular matrix.
  dgeco(m, static_cast<int>(nn), ipvt, rcond, z);
  console::line(console::each, "    -condition of matrix = ", rcond);
  // The solution overwrites rhs, which from here on holds temperatures in the numbering of p.
  dgesl(m, static_cast<int>(nn), ipvt, rhs, 0);
  for (int iz = 0; iz < nz; ++iz)
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) t(ix, iy, iz, 1) = rhs(p(ix, iy, iz));
  if (extra) {
    walls.bott_val = rhs(static_cast<int>(nn));
    console::line("    new botT_val = ", walls.bott_val);
  }
  // Only interior cells were copied back, so the ghosts are rebuilt here, after bott_val has its
  // new value and before the final residual reads them.
  t_sidesbcs(t, g, walls);
  res_corr_diffusion(t, tcond, c, r, nx, ny, nz, 1, g, 0, none, rrms, rmax);
  console::line("    Final residue rms & max=", rrms, rmax);
}

// The wall values are in/out: a radiative surface is updated before the solve, and bott_val may be
// replaced by the solution's wall temperature.
void diffusion_solve(const FView<double, 4>& t, const FView<const double, 5>& tcond, const FView<const double, 4>& c,
                     const FView<const double, 4>& r, double e_core, int nx, int ny, int nz, int nb,
                     const geominfo& g, LevelHierarchy& levels, bool direct, WallValues& w) {
  // Done first, so that neither the surface update nor the solver starts from a negative
  // temperature.
  check_t_out_of_range(t, nx, ny, nz, nb, "initial", w.topt_val);
  if (begins(bcs.topt_mode, "radiative"))
    set_tsurf_radiative(t, tcond, nx, ny, nz, nb, g, w);
  else if (meltstuff.magma_effective_tcond)
    console::line(console::always,
                  "  INFO: using non-radiative topT_mode for a magma ocean might cause excessive heat flux!");
  if (direct)
    diffusion_direct_solve(t, tcond, c, r, e_core, nx, ny, nz, nb, g, w);
  else
    diffusion_multig_solve(t, tcond, c, r, e_core, nx, ny, nz, nb, g, levels, w);
  if (refstat.core_cooling) {
    // The wall temperature of the solution, made common to every process
    // (only the processes at the bottom wall hold it).
    double tcmb = g.bot ? (t(0, 0, -1, 1) + t(0, 0, 0, 1)) / 2 : -std::numeric_limits<double>::max();
    grhigh(&tcmb, 1, g);
    w.bott_val = tcmb;
    console::line("  Implicit CMB cooling- changing Tcmb to:", w.bott_val);
  }
  // Negative cells in the solution are also reset to topt_val, after the core temperature has been
  // taken from it.
  check_t_out_of_range(t, nx, ny, nz, nb, "final  ", w.topt_val);
}

}  // namespace orv
