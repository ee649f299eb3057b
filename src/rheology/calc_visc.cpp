/*
 * Computes the viscosity of each cell from temperature, composition, melt, depth, stress and
 * strain rate, then adjusts it for special regions. calc_visc evaluates etalaw cell by cell, lets
 * the helpers edit the cell-centre slot in a fixed order, renews the side values and passes the
 * field to interp_visc. calc_visc_change wraps that pass for iterations: it keeps the old field,
 * measures the change and blends old with new. On entry eta must hold the previous viscosity,
 * which both the stresses and the blending use.
 */
#include "rheology/calc_visc.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "conditions/free_surface.hpp"
#include "conditions/wall_values.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "parallel/utilities.hpp"
#include "rheology/etalaw.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/strain_rate.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest(double x) { return static_cast<int>(std::lround(x)); }

// Local index of the first layer whose bottom wall lies closest to height h.
int first_layer_at(double h, const geominfo& g) {
  // iclosest searches the global walls, and subtracting iz0 makes the index local. A layer below
  // this process's part is clamped to 0, so all its layers count; one above it gives an index of
  // at least nzpn, and the callers' loops do not run.
  return std::max(0, iclosest(h, grid.nztot, &grid.zg(0, 0), 2) - g.iz0);
}

// A viscosity above v, or not a number, becomes v.
void cap(double& e, double v) {
  // A comparison with NaN is false, so NaN needs its own test.
  if (e > v || std::isnan(e)) e = v;
}

// With a positive weak_dz, the cap applies to the top weak_dz of the domain, within weak_dx of
// both ends. Otherwise the cap covers the full depth and fades out inwards from the ends.
void weak_zones(FView<double, 5> eta, const geominfo& g) {
  const viscostuff_t& v = viscostuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn, exx = v.exx;
  if (v.weak_dz > 0.0) {
    const int izl = first_layer_at(grid.domain_depth - v.weak_dz, g);
    for (int ib = 1; ib <= nb; ++ib)
      for (int k = izl; k < nz; ++k) {
        if (control.twod_yz) {
          // y0 is where this process's part begins, so both limits are local indices. With width
          // 1, 100 cells, iy0 = 50, ny = 50 and weak_dx = 0.1, iyl is -40 and its loop is empty,
          // while iyh is 40 and cells 40 to 49 are capped.
          const double w = grid.domain_width(2), y0 = static_cast<double>(g.iy0) / grid.nytot * w;
          const int iyl = std::min(ny - 1, nearest((v.weak_dx - y0) * grid.nytot / w));
          const int iyh = std::max(0, nearest((w - v.weak_dx - y0) * grid.nytot / w));
          for (int i = 0; i < nx; ++i) {
            for (int j = 0; j <= iyl; ++j) cap(eta(i, j, k, ib, exx), v.weak_eta);
            for (int j = iyh; j < ny; ++j) cap(eta(i, j, k, ib, exx), v.weak_eta);
          }
        } else {
          const double w = grid.domain_width(1), x0 = static_cast<double>(g.ix0) / grid.nxtot * w;
          const int ixl = std::min(nx - 1, nearest((v.weak_dx - x0) * grid.nxtot / w));
          const int ixh = std::max(0, nearest((w - v.weak_dx - x0) * grid.nxtot / w));
          for (int j = 0; j < ny; ++j) {
            for (int i = 0; i <= ixl; ++i) cap(eta(i, j, k, ib, exx), v.weak_eta);
            for (int i = ixh; i < nx; ++i) cap(eta(i, j, k, ib, exx), v.weak_eta);
          }
        }
      }
    return;
  }
  if (nx <= 0) return;
  // vertical weak lines through the whole depth, the cap rising tenfold per
  // column inwards
  const double dx = grid.domain_width(1) / grid.nxtot;
  const int ixl = std::min(grid.nxtot - 1, nearest(v.weak_dx / dx));
  // A weak_dz of exactly -1 puts the right-hand line at twice the grid size, so the left-hand line
  // is always the nearer one and only the left side is weakened.
  const int ixh = v.weak_dz == -1.0 ? 2 * grid.nxtot : std::max(0, nearest((grid.domain_width(1) - v.weak_dx) / dx));
  for (int i = 0; i < nx; ++i) {
    const int ixg = g.ix0 + i;
    // Columns at or outside a line have distance 0. With ixl = 5 and ixh = 95, column 3 is capped
    // at weak_eta, column 8 at 1000 times weak_eta, and column 15 is left alone.
    const int idist = std::max(0, std::min(ixg - ixl, ixh - ixg));
    if (idist > 9) continue;
    const double c = std::pow(10.0, idist) * v.weak_eta;
    for (int ib = 1; ib <= nb; ++ib)
      for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j) cap(eta(i, j, k, ib, exx), c);
  }
}

// Stiff rafts: the viscosity under each raft's square, down to strong_dz,
// is at least strong_eta; rafts: the rafts as they stand, which the top
// wall's rules read as well.
void strong_rafts(FView<double, 5> eta, const geominfo& g, const RaftState& rafts) {
  const viscostuff_t& v = viscostuff;
  const contstuff_t& cs = contstuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int izl = first_layer_at(grid.domain_depth - v.strong_dz, g);
  for (int ic = 1; ic <= rafts.ncont; ++ic) {
    // Rafts that do not move are taken at their start positions, whatever cont_xy holds.
    const double cx = cs.rafts_move ? rafts.cont_xy(1, ic) : cs.cont_startpos(1, ic);
    const double cy = cs.rafts_move ? rafts.cont_xy(2, ic) : cs.cont_startpos(2, ic);
    const double r = rafts.cont_radius(ic);
    double x0 = cx - r, x1 = cx + r, y0 = cy - r, y1 = cy + r;
    // A two-dimensional grid uses only index 0 across its plane, so the square shrinks to that
    // single index.
    if (control.twod_xz) y0 = y1 = 0.0;
    if (control.twod_yz) x0 = x1 = 0.0;
    const double sx = grid.nxtot / grid.domain_width(1), sy = grid.nytot / grid.domain_width(2);
    const int ixlg = nearest(x0 * sx), ixhg = nearest(x1 * sx), iylg = nearest(y0 * sy), iyhg = nearest(y1 * sy);
    for (int ib = 1; ib <= nb; ++ib)
      for (int k = izl; k < nz; ++k)
        for (int iyg = iylg; iyg <= iyhg; ++iyg)
          for (int ixg = ixlg; ixg <= ixhg; ++ixg) {
            // The modulo wraps rafts that cross the periodic sides. With 64 columns and ix0 = 32,
            // global column -3 becomes local column 29, which is global column 61. Indices beyond
            // the first ghost column are skipped, as they belong to other processes.
            const int j = (iyg - g.iy0 + grid.nytot) % grid.nytot;
            const int i = (ixg - g.ix0 + grid.nxtot) % grid.nxtot;
            if (j < -1 || j > ny || i < -1 || i > nx) continue;
            double& e = eta(i, j, k, ib, v.exx);
            if (e < v.strong_eta || std::isnan(e)) e = v.strong_eta;
          }
  }
}

// vertonly_eta replaces each cell by its layer's mean and wins if both switches are set. Otherwise
// each cell is divided by that mean: in a layer of mean 4, viscosities 2 and 6 become 0.5 and 1.5.
void layer_means_only(FView<double, 5> eta, const geominfo& g) {
  const viscostuff_t& v = viscostuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  std::vector<double> rprof(3 * static_cast<std::size_t>(grid.nztot + 1));
  gfield_zprof(component(eta, 1), g, rprof, "mean");
  const bool vert = v.vertonly_eta;
  console::form("(a)", vert ? "Vertical viscosity variations only" : "Horizontal viscosity variations only");
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k) {
      // The profile holds three values per global layer, of which the first is used here.
      const double mean = rprof[3 * static_cast<std::size_t>(g.iz0 + k)];
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) {
          double& e = eta(i, j, k, ib, v.exx);
          e = vert ? mean : e / mean;
        }
    }
}

// Zero-viscosity air: every cell whose centre lies above the free surface
// of its column, the ghost columns and rows included, gets viscosity 0 in
// the cell-centre and continuity slots, which leaves its points out of the
// Stokes solve.
void zero_viscosity_air(FView<const double, 5> comp, FView<double, 5> eta, const geominfo& g) {
  const viscostuff_t& v = viscostuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 3> zsurface(Range{-1, nx}, Range{-1, ny}, Range{1, nb});
  free_surface_topography(comp, g, zsurface.view());
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = g.yy_ixmin(j) - 1; i <= g.yy_ixmax(j) + 1; ++i)
          if (grid.zl(1, k) > zsurface(i, j, ib)) {
            eta(i, j, k, ib, v.exx) = 0.0;
            eta(i, j, k, ib, v.econt) = 0.0;
          }
}

}  // namespace

void calc_visc(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
               FView<const double, 5> u, FView<const double, 4> rho, FView<double, 5> eta, const geominfo& g,
               const WallValues& w, int& ivisc_flag) {
  const double t0 = dclock();
  const viscostuff_t& v = viscostuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "calc_visc");
  check_layout(temp, scalar_layout(nx, ny, nz, nb), "calc_visc");
  check_layout(u, vp_layout(nx, ny, nz, nb), "calc_visc");
  const int nc = comppars.ncompfields, nf = meltstuff.nmeltfields;
  ORV_CHECK(nc <= 0 || comp.extent(5) >= nc,
            "composition field of " + std::to_string(comp.extent(5)) + " components, expected " + std::to_string(nc));
  ORV_CHECK(nf <= 0 || fmelt.extent(5) >= nf,
            "melt field of " + std::to_string(fmelt.extent(5)) + " components, expected " + std::to_string(nf));

  FArray<double, 4> edotwk(scalar_layout(nx, ny, nz, nb)), stresswk(scalar_layout(nx, ny, nz, nb));
  // This must come before the fill below, because the stresses are computed with the viscosity of
  // the previous pass.
  if (v.dislocation_creep || v.plasticity) calc_stress_edot(u, eta, stresswk, edotwk, g);
  // Cells outside the yy_ixmin to yy_ixmax range of a row are not visited by the main loop and
  // keep this 1.
  eta.fill(1.0);

  double etafac_tmean = 1.0;
  if (v.mean_t_eta) {
    double amin, amax;
    const double tm = gfield_massmean(temp, rho, g, amin, amax);
    // A mean temperature above t0_tmean lowers the viscosity everywhere by one factor: 0.1 above
    // it with e_eta_tmean = 10 gives exp(-1), about 0.37.
    etafac_tmean = std::exp(-(tm - v.t0_tmean) * v.e_eta_tmean);
  }

  std::vector<double> c(static_cast<std::size_t>(std::max(nc, 0))), f(static_cast<std::size_t>(std::max(nf, 0)));
  std::array<double, 3> etac;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k) {
      const double d = grid.domain_depth - grid.zl(1, k);
      // dzp and dzm go with the temperatures of the layers above and below. At the bottom and top
      // layers these come from the ghost layers of temp, which must be filled beforehand.
      const double dzp = g.dz(0, k + 1) + g.dz(1, k), dzm = g.dz(1, k - 1) + g.dz(0, k);
      for (int j = 0; j < ny; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
          for (int q = 0; q < nc; ++q) c[q] = comp(i, j, k, ib, q + 1);
          for (int q = 0; q < nf; ++q) f[q] = fmelt(i, j, k, ib, q + 1);
          eta(i, j, k, ib, v.exx) =
              etalaw(temp(i, j, k, ib), temp(i, j, k + 1, ib), temp(i, j, k - 1, ib), c, f, edotwk(i, j, k, ib),
                     stresswk(i, j, k, ib), d, dzp, dzm, u(i, j, k, ib, 4), w.topt_val, etac) *
              etafac_tmean;
          // etalaw has just filled etac, so this must follow it. The slot gets the share of the
          // last two parts in the summed inverse viscosities: parts 1, 2 and 2 give (0.5 + 0.5) /
          // 2 = 0.5.
          if (v.eratio > 0)
            eta(i, j, k, ib, v.eratio) = (1.0 / etac[1] + 1.0 / etac[2]) / (1.0 / etac[0] + 1.0 / etac[1] + 1.0 / etac[2]);
        }
    }
  edotwk.deallocate();
  stresswk.deallocate();

  // The order decides overlaps: rafts come after weak zones and so override their cap, the layer
  // means see both, and air comes last so that no raft raises its zero again.
  if (v.weak_line) weak_zones(eta, g);
  if (v.strong_cont_rafts && control.cont_rafts) strong_rafts(eta, g, w.rafts);
  if (v.vertonly_eta || v.horzonly_eta) layer_means_only(eta, g);
  if (bcs.free_surface_duretz) zero_viscosity_air(comp, eta, g);

  // The side values are renewed after the last edit of the cell viscosities, so that interp_visc
  // does not work with outdated neighbours.
  scalar_sidesbcs(component(eta, 1), g, -1.0);
  interp_visc(eta, rho, g, true);
  visc_cell_contrast(eta, g);
  // The counter moves on with each new viscosity and returns to 0 after 999.
  ivisc_flag = (ivisc_flag + 1) % 1000;
  timing_add(timing_t::calcvisc, t0);
}

void calc_visc_change(FView<const double, 4> temp, FView<const double, 5> comp, FView<const double, 5> fmelt,
                      FView<const double, 5> v, FView<const double, 4> rho, FView<double, 5> eta, const geominfo& g,
                      const WallValues& w, double& change, int& ivisc_flag) {
  const viscostuff_t& vs = viscostuff;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn, exx = vs.exx;
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "calc_visc_change");
  // calc_visc overwrites eta, so the old cell viscosities are copied first, ghost cells included.
  FArray<double, 4> oldeta(scalar_layout(nx, ny, nz, nb));
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) oldeta(i, j, k, ib) = eta(i, j, k, ib, exx);
  calc_visc(temp, comp, fmelt, v, rho, eta, g, w, ivisc_flag);
  double sums[2] = {0.0, 0.0};  // squared relative changes, cells counted
  const double a = vs.alpha_eta;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const double nw = eta(i, j, k, ib, exx), old = oldeta(i, j, k, ib);
          // Zero-viscosity air is left out of the mean, which also avoids dividing by zero. A NaN
          // passes this test, reaches the sum and ends the run below.
          if (nw != 0.0) {
            sums[0] += ((nw - old) / nw) * ((nw - old) / nw);
            sums[1] += 1.0;
          }
          // The blend is a weighted geometric mean, suited to viscosities spanning many orders of
          // magnitude: new 100, old 1 and alpha_eta 0.5 give 10. An alpha_eta of 1 keeps the new
          // value. The change above is measured before blending.
          eta(i, j, k, ib, exx) = std::pow(nw, a) * std::pow(old, 1.0 - a);
        }
  grsum(sums, 2, g);
  // The result is the root mean square of the relative changes over all processes; a single cell
  // going from 2 to 4 counts as 0.5. If no cell was counted, it is 0.
  change = sums[1] > 0.0 ? std::sqrt(sums[0] / sums[1]) : 0.0;
  if (!std::isfinite(change)) ORV_FAIL(collective, "ERROR in calc_visc_change: the viscosity change is not a finite number");
  oldeta.deallocate();
  // calc_visc prepared the side values and the other slots from the unblended viscosity, so both
  // steps are repeated for the blended one.
  scalar_sidesbcs(component(eta, 1), g, -1.0);
  interp_visc(eta, rho, g, true);
  console::form("(a)", "..and after relaxation");
  visc_cell_contrast(eta, g);
}

}  // namespace orv
