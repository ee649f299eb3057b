/*
 * Solves L(a) = rhs by point relaxation, either on one grid or as the smoother of a V-cycle. Both
 * solvers alternate relax_poisson, which updates a in place, with res_poisson, which measures L(a)
 * - rhs, and both operators take their coefficients from one Laplacian, so smoothing and residual
 * agree. Each evaluation reads the ghosts of a, which must be current on entry; relax_poisson
 * renews them after each sweep. Stopping tests use norms summed over the processes, so the
 * processes leave the loops together. The V-cycle needs its levels built beforehand, which
 * poisson_multi sees to.
 */
#include "stokes/poisson.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "multigrid/scalar_transfer.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"

namespace orv {

namespace {

// The discrete Laplacian at the points of one level: coefficients of the six
// neighbours, L(a) = sum c_k (a_k - a). The vertical coefficients depend on
// the layer only; in spherical grids the horizontal ones on the radius and
// the colatitude.
class Laplacian {
 public:
  // With horizontal set the loop assigns nothing: the layers decouple only if cm_ and cp_ start at
  // zero. Otherwise the distances reach one layer beyond the grid, so g.dz must hold layers -1 and
  // nz.
  Laplacian(const geominfo& g, int nz, int zlevel, bool horizontal)
      : g_(g), sph_(control.spherical), zlevel_(zlevel), cm_(Range{-1, nz}), cp_(Range{-1, nz}) {
    for (int iz = 0; iz <= nz - 1; ++iz) {
      if (horizontal) continue;
      const double hw = thick(iz), hc = centres(iz);
      if (zlevel != 0) {
        if (sph_) {
          const double rc2 = g.rad(1, iz) * g.rad(1, iz);
          // The flux through each wall is weighted by the wall's radius squared over that of the
          // cell centre, the ratio of the areas.
          cp_(iz) = g.rad(0, iz + 1) * g.rad(0, iz + 1) / (rc2 * hw * centres(iz + 1));
          cm_(iz) = g.rad(0, iz) * g.rad(0, iz) / (rc2 * hw * hc);
        } else {
          // Difference of the two centres over their distance, then divided by the cell's
          // thickness. On uniform layers of thickness h both coefficients are 1/h^2.
          cp_(iz) = 1.0 / (hw * centres(iz + 1));
          cm_(iz) = 1.0 / (hw * hc);
        }
      } else {
        // For values on walls the roles swap: the neighbours lie one cell thickness away, and the
        // control volume is the distance between the centres of cells iz-1 and iz.
        cp_(iz) = 1.0 / (hw * hc);
        cm_(iz) = 1.0 / (thick(iz - 1) * hc);
      }
    }
  }

  struct Coef {
    // One y coefficient serves both y neighbours, whose weights are equal; the x pair can differ
    // through the sine of the colatitude. d is the sum of the six weights, so the factor of the
    // point's own value in L(a) is -d.
    double xm, xp, y, zm, zp, d;
  };

  Coef at(int ix, int iz) const {
    Coef c;
    if (sph_) {
      const double r = g_.rad(zlevel_ != 0 ? 1 : 0, iz);
      const double sc = g_.sinth(1, ix);
      const double f = 1.0 / (sc * g_.dx * g_.dx * r * r);
      // The sine at the face between two cells weighs the flux through it, and f divides by the
      // sine at the centre.
      c.xm = g_.sinth(0, ix) * f;
      c.xp = g_.sinth(0, ix + 1) * f;
      c.y = 1.0 / (sc * sc * g_.dy * g_.dy * r * r);
    } else {
      c.xm = c.xp = 1.0 / (g_.dx * g_.dx);
      c.y = 1.0 / (g_.dy * g_.dy);
    }
    // A direction of a single cell (a 2-D run) has no neighbours: its ghosts
    // mirror the cell, so its terms vanish from L(a), and they must not
    // weigh on the diagonal either (that would damp every sweep, and the
    // V-cycle diverges).
    if (control.twod_yz) c.xm = c.xp = 0.0;
    if (control.twod_xz) c.y = 0.0;
    c.zm = cm_(iz);
    c.zp = cp_(iz);
    // With unit spacing in all directions d is 6; when twod_xz has cleared c.y it is 4.
    c.d = c.xm + c.xp + 2.0 * c.y + c.zm + c.zp;
    return c;
  }

  // Written in differences from the centre value, so a constant field gives exactly zero. Reads
  // one neighbour on each side, ghosts included.
  template <class V>
  static double apply(const Coef& c, const V& a, int ix, int iy, int iz, int ib) {
    const double a0 = a(ix, iy, iz, ib);
    return c.xm * (a(ix - 1, iy, iz, ib) - a0) + c.xp * (a(ix + 1, iy, iz, ib) - a0) +
           c.y * (a(ix, iy - 1, iz, ib) + a(ix, iy + 1, iz, ib) - 2.0 * a0) + c.zm * (a(ix, iy, iz - 1, ib) - a0) +
           c.zp * (a(ix, iy, iz + 1, ib) - a0);
  }

 private:
  double thick(int iz) const { return g_.dz(0, iz) + g_.dz(1, iz); }    // cell iz
  double centres(int iz) const { return g_.dz(1, iz - 1) + g_.dz(0, iz); }  // centres of iz-1 and iz

  const geominfo& g_;
  bool sph_;
  int zlevel_;
  FArray<double, 1> cm_, cp_;
};

// First layer the solver covers: the bottom wall of wall-located values is
// a boundary value.
int first_layer(const geominfo& g, int zlevel) { return zlevel == 0 && g.bot ? 1 : 0; }

// Owned x range of row iy (the Yin-Yang overlap belongs to the other block).
int ix_first(const geominfo& g, int iy) { return control.spherical ? g.yy_ixmin(iy) : 0; }
int ix_last(const geominfo& g, int nx, int iy) { return control.spherical ? g.yy_ixmax(iy) : nx - 1; }

void ghosts(FView<double, 4> a, const geominfo& g, int nx, int ny, int nz, int nb, int zlevel) {
  if (zlevel != 0)
    scalar_sidesbcs(a, g, -1.0);
  else
    w_sidesbcs(a, g);
}

// Root mean square over the level's cells from this process's sum of
// squares; a norm that is not finite ends the run (the sum is global, so
// every process meets it alike).
double global_rms(double sum, int nx, int ny, int nz, int nb, const geominfo& g, const char* routine) {
  grsum(&sum, 1, g);
  // Counts every cell, also those the loops skip (the bottom wall layer, the overlap). The cast
  // comes first so that the product is formed in double and cannot overflow an int.
  const double n = static_cast<double>(nx) * ny * nz * nb * g.nnodes;
  const double rms = std::sqrt(sum / n);
  ORV_CHECK(std::isfinite(rms), routine, "residual norm is not finite");
  return rms;
}

// Residual relative to the right-hand side. A zero right-hand side with a
// zero residual is solved exactly (0); a non-zero residual over a zero
// right-hand side is infinitely far from converged.
double relative(double rrms, double rhsrms) {
  if (rhsrms > 0) return rrms / rhsrms;
  return rrms == 0 ? 0.0 : std::numeric_limits<double>::infinity();
}

void check_geometry() {
  if (control.cylindrical) ORV_FAIL(collective, "res_poisson:cylindrical not implemented");
}

}  // namespace

// Points outside the loops are not assigned here: they keep what res held before unless the ghost
// update sets them.
void res_poisson(FView<const double, 4> a, FView<const double, 4> rhs, FView<double, 4> res, int nx, int ny, int nz,
                 int nb, const geominfo& g, double& rrms, int zlevel, bool horizontal) {
  check_geometry();
  const auto b = scalar_layout(nx, ny, nz, nb);
  check_layout(a, b, "res_poisson");
  check_layout(rhs, b, "res_poisson");
  check_layout(res, b, "res_poisson");
  const Laplacian op(g, nz, zlevel, horizontal);
  double sum = 0.0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = first_layer(g, zlevel); iz <= nz - 1; ++iz)
      for (int iy = 0; iy <= ny - 1; ++iy)
        for (int ix = ix_first(g, iy); ix <= ix_last(g, nx, iy); ++ix) {
          const double r = Laplacian::apply(op.at(ix, iz), a, ix, iy, iz, ib) - rhs(ix, iy, iz, ib);
          res(ix, iy, iz, ib) = r;
          sum += r * r;
        }
  ghosts(res, g, nx, ny, nz, nb, zlevel);
  rrms = global_rms(sum, nx, ny, nz, nb, g, "res_poisson");
}

PoissonSmoothing poisson_smoothing_of_settings(const StokesSettings& s) {
  // Filled by position, so the order must follow the members of PoissonSmoothing; two swapped
  // sweep counts would still compile.
  return {s.iter.alpha_mom, s.multi.nrelax1, s.multi.nrelax2, s.iter.redblack, s.multi.maxcoarseits, s.multigrid};
}

void relax_poisson(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                   const geominfo& g, double errmax, int maxnrelax, int zlevel, bool horizontal,
                   const PoissonSmoothing& sm) {
  const double alpha = sm.alpha;
  if (control.compressible) ORV_FAIL_EACH("relax_poisson: compressible not implemented yet");
  if (control.cylindrical) ORV_FAIL(collective, "ERROR: cylindrical poisson not implemented");
  const auto b = scalar_layout(nx, ny, nz, nb);
  check_layout(a, b, "relax_poisson");
  check_layout(rhs, b, "relax_poisson");
  const Laplacian op(g, nz, zlevel, horizontal);
  const bool rb = sm.redblack && !control.spherical;
  const int izmin = first_layer(g, zlevel);

  // Large start value that lets the first sweep run. With errmax 0, as the solvers here pass it,
  // the sweeps run to maxnrelax unless the norm is exactly zero.
  double norm = 1.0e6;
  for (int sweep = 1; norm > errmax && sweep <= maxnrelax; ++sweep) {
    double sum = 0.0;
    auto point = [&](int ix, int iy, int iz, int ib) {
      const Laplacian::Coef c = op.at(ix, iz);
      const double r = Laplacian::apply(c, a, ix, iy, iz, ib) - rhs(ix, iy, iz, ib);
      // The residual is taken before the point moves, so the norm describes the field during the
      // sweep, not the finished one. Callers that need the latter call res_poisson afterwards.
      sum += r * r;
      // Raising a by s lowers L(a) by d*s, hence the plus sign. With d = 6 and r = 3, alpha 1 adds
      // 0.5 and clears the residual; alpha 0.8 adds 0.4 and leaves 0.6.
      a(ix, iy, iz, ib) += alpha * r / c.d;
    };
    for (int ib = 1; ib <= nb; ++ib) {
      if (control.spherical) {
        for (int iz = izmin; iz <= nz - 1; ++iz)
          for (int iy = 0; iy <= ny - 1; ++iy)
            for (int ix = ix_first(g, iy); ix <= ix_last(g, nx, iy); ++ix) point(ix, iy, iz, ib);
      } else {
        // Pass 0 takes the points with even ix + iy + iz, pass 1 the odd ones: for iz = 1, iy = 2
        // pass 0 starts at ix = 1. The neighbours of a point have the other colour, so the order
        // within a pass does not matter. Ghosts are renewed once, after both passes.
        for (int pass = 0; pass <= (rb ? 1 : 0); ++pass)
          for (int iz = izmin; iz <= nz - 1; ++iz)
            for (int iy = 0; iy <= ny - 1; ++iy)
              for (int ix = rb ? (iz + iy + pass) % 2 : 0; ix <= nx - 1; ix += rb ? 2 : 1) point(ix, iy, iz, ib);
      }
    }
    ghosts(a, g, nx, ny, nz, nb, zlevel);
    norm = global_rms(sum, nx, ny, nz, nb, g, "relax_poisson");
    if (control.me_verbose) console::line(console::always, "relax_poisson:", nx, ny, nz, norm);
  }
}

void poisson_iter_solve(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                        const geominfo& g, double resmax, int maxits, int zlevel, bool horizontal,
                        const PoissonSmoothing& sm) {
  FArray<double, 4> res(scalar_layout(nx, ny, nz, nb));
  const double rhsrms = gfield_rms(rhs, g, false);
  console::line(console::each_always, "RMS RHS = ", rhsrms);
  // Start value chosen to pass the test below: relative to rhs it is 2 * resmax. For a zero
  // right-hand side it is 0, so the function returns and leaves a as it came.
  double rrms = 2.0 * resmax * rhsrms, rrmslast = rrms;
  if (!(relative(rrms, rhsrms) > resmax) || maxits <= 0) return;
  // blk counts sweeps in whole blocks: maxits = 25 runs 30 of them.
  for (int blk = 10;; blk += 10) {
    relax_poisson(a, rhs, nx, ny, nz, nb, g, 0.0, 10, zlevel, horizontal, sm);
    res_poisson(a, rhs, res.view(), nx, ny, nz, nb, g, rrms, zlevel, horizontal);
    const double rel = relative(rrms, rhsrms);
    console::line(console::each_always, "Poisson iterations:", blk, rel);
    if (rel <= resmax || blk >= maxits) break;
    // The change counts relative to rhs, not to the residual: with resmax 1e-4, going from 0.01050
    // to 0.01045 stops the solve.
    if (!(relative(std::abs(rrms - rrmslast), rhsrms) > resmax)) break;  // no progress
    rrmslast = rrms;
  }
}

void poisson_vcycle(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                    const LevelHierarchy& h, double& rrms, int zlevel, bool horizontal, const PoissonSmoothing& sm) {
  const geominfo_levels& gm = h.gm;
  const int ngrid = h.ngrid;
  // Correction and right-hand side of every coarse level, and one work
  // field that serves each level in turn.
  std::vector<FArray<double, 4>> ac(static_cast<std::size_t>(ngrid + 1)), rc(ac.size());
  // Largest storage size of the levels, so that one buffer holds any of them. The array built in
  // the loop serves just to tell its size.
  std::size_t most = 0;
  for (int ig = 0; ig <= ngrid; ++ig) {
    const geominfo& g = gm(ig, 0);
    if (ig > 0) {
      ac[ig].allocate(scalar_layout(g));
      rc[ig].allocate(scalar_layout(g));
    }
    most = std::max(most, FArray<double, 4>(scalar_layout(g)).size());
  }
  std::vector<double> work(most, 0.0);
  // Each view lies over the same storage, so its content must be used up before the next level or
  // the prolongation writes there.
  auto work_on = [&](const geominfo& g) { return FView<double, 4>(work.data(), scalar_layout(g)); };
  auto sol = [&](int ig) { return ig == 0 ? a : ac[ig].view(); };
  auto right = [&](int ig) { return ig == 0 ? rhs : FView<const double, 4>(rc[ig].view()); };
  auto sizes = [&](int ig, int& x, int& y, int& z, int& b) {
    const geominfo& g = gm(ig, 0);
    x = ig == 0 ? nx : g.nxpn;
    y = ig == 0 ? ny : g.nypn;
    z = ig == 0 ? nz : g.nzpn;
    b = ig == 0 ? nb : g.nbpn;
  };

  int x, y, z, b;
  for (int ig = 0; ig <= ngrid - 1; ++ig) {
    const geominfo& g = gm(ig, 0);
    const geominfo& gc = gm(ig + 1, 0);
    sizes(ig, x, y, z, b);
    relax_poisson(sol(ig), right(ig), x, y, z, b, g, 0.0, sm.nrelax1, zlevel, horizontal, sm);
    double r;
    res_poisson(sol(ig), right(ig), work_on(g), x, y, z, b, g, r, zlevel, horizontal);
    // The residual becomes the coarse right-hand side, so the coarse field approximates e with
    // L(e) = L(a) - rhs.
    scalar_to_coarse(work_on(g), x, y, z, b, g, gm(ig, 1), rc[ig + 1].view(), gc.nxpn, gc.nypn, gc.nzpn, gc.nbpn,
                     gc, zlevel);
    // The correction is unknown at first, and values left from an earlier level visit would be a
    // wrong start.
    ac[ig + 1].fill(0.0);
  }
  {
    const geominfo& g = gm(ngrid, 0);
    // The coarsest level is relaxed, not solved directly. It works on ac[ngrid], which is
    // allocated for ig > 0 only, so ngrid must be at least 1.
    relax_poisson(ac[ngrid].view(), rc[ngrid].view(), g.nxpn, g.nypn, g.nzpn, g.nbpn, g, 0.0, sm.maxcoarseits,
                  zlevel, horizontal, sm);
  }
  for (int ig = ngrid - 1; ig >= 0; --ig) {
    const geominfo& g = gm(ig, 0);
    const geominfo& gc = gm(ig + 1, 0);
    sizes(ig, x, y, z, b);
    const FView<double, 4> corr = work_on(g);
    scalar_to_fine(ac[ig + 1].view(), gc.nxpn, gc.nypn, gc.nzpn, gc.nbpn, gc, corr, x, y, z, b, g, gm(ig, 1),
                   zlevel);
    const FView<double, 4> s = sol(ig);
    // Subtracts because e was defined by L(a) - rhs. If L were -2a with rhs = -6 and a = 2, then r
    // = 2, e = -1 and a - e = 3, the solution. The loop covers the ghosts too, so both fields need
    // the same layout.
    for (std::size_t k = 0; k < s.size(); ++k) s.flat(k) -= corr.flat(k);
    relax_poisson(s, right(ig), x, y, z, b, g, 0.0, sm.nrelax2, zlevel, horizontal, sm);
  }
  res_poisson(a, rhs, work_on(gm(0, 0)), nx, ny, nz, nb, gm(0, 0), rrms, zlevel, horizontal);
}

void poisson_multi(FView<double, 4> a, FView<const double, 4> rhs, int nx, int ny, int nz, int nb,
                   const geominfo& g, double resmax, int maxits, int zlevel, bool horizontal, LevelHierarchy& levels,
                   const PoissonSmoothing& sm) {
  ensure_levels(horizontal, levels);
  const double rhsrms = gfield_rms(rhs, g, false);
  console::line(console::always, "  rms. RHS = ", rhsrms);
  // The huge start value lets the first cycle run even for a zero right-hand side, and keeps the
  // progress test from ending the loop after it.
  double rrms = std::numeric_limits<double>::max(), rrmslast = rrms;
  if (resmax < relative(rrms, rhsrms) && maxits > 0) {
    for (int cycle = 1;; ++cycle) {
      poisson_vcycle(a, rhs, nx, ny, nz, nb, levels, rrms, zlevel, horizontal, sm);
      const double rel = relative(rrms, rhsrms);
      console::line(console::always, "   Poisson V-cycle:", cycle, rel);
      if (rel <= resmax || cycle + 1 > maxits) break;
      if (relative(std::abs(rrms - rrmslast), rhsrms) <= resmax) break;  // no progress
      rrmslast = rrms;
    }
  }
}

void horz_poisson_solve(FView<double, 4> a, FView<const double, 4> rhs, const geominfo& g, int nx, int ny, int nz,
                        int nb, LevelHierarchy& levels, const PoissonSmoothing& sm) {
  // The limit of 100 means V-cycles here but single sweeps below, that is ten blocks of ten.
  if (sm.multigrid)
    poisson_multi(a, rhs, nx, ny, nz, nb, g, 1.0e-4, 100, 1, true, levels, sm);
  else
    poisson_iter_solve(a, rhs, nx, ny, nz, nb, g, 1.0e-4, 100, 1, true, sm);
}

}  // namespace orv
