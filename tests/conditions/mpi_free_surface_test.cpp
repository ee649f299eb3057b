// mpi-procs: 1 2 4 8
// The free-surface height and the crustal thickness of every column on a box
// split along z over 1, 2 and 4 processes (along x and z over 8): crossings
// and crust bases at and between the process boundaries give, on every
// layout, the values computed from the whole grid's heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "diagnostics/crustal_thickness.hpp"
#include "conditions/free_surface.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/phase_change.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

constexpr int nxt = 4, nyt = 2, nzt = 16;

// 4 x 2 columns, 16 layers: on 2 and 4 processes only z is split (8 or 4
// layers each), on 8 also x (two columns and four layers each).
void build_box() {
  testgrid::Shape s;
  s.nxtot = nxt;
  s.nytot = nyt;
  s.nztot = nzt;
  testgrid::build(s);
  writable(control).quiet = true;
}

// Global column index, ghost columns taken as their neighbours.
int gcol(int gx, int gy) { return std::clamp(gx, 0, nxt - 1) + nxt * std::clamp(gy, 0, nyt - 1); }

// Fills the local field from a function of the global column and layer.
template <class F>
void fill(FView<double, 4> a, const F& f) {
  const geominfo& g = grid.gl;
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) a(ix, iy, iz, 1) = f(gcol(g.ix0 + ix, g.iy0 + iy), g.iz0 + iz);
}

// Area-weighted mean over the interior columns of a per-column value.
template <class F>
double mean(const F& v) {
  double s = 0, a = 0;
  for (int gy = 0; gy < nyt; ++gy)
    for (int gx = 0; gx < nxt; ++gx) {
      s += grid.dareag(gx, gy) * v(gcol(gx, gy));
      a += grid.dareag(gx, gy);
    }
  return s / a;
}

// Upper cell of each column's air crossing: at and next to the boundaries
// of 2 and 4 processes (layers 4, 8, 12) and inside them.
constexpr int crossing[nxt * nyt] = {4, 8, 12, 3, 5, 9, 13, 15};
constexpr double upper_air = 0.75, rock_air = 0.1;

TEST(FreeSurface, SameHeightsOnEveryLayout) {
  build_box();
  const geominfo& g = writable(grid).gl;
  writable(comppars).ncompfields = 1;
  writable(comppars).c_air = 1;
  writable(bcs).air_thickness = 0.1;
  FArray<double, 5> c(multi_layout(g, 1));
  fill(component(c.view(), 1), [](int col, int gz) {
    const int k = crossing[col];
    // Column 0 also has air cells lower down: the topmost crossing counts.
    if (col == 0 && (gz == 1 || gz == 2)) return 0.9;
    return gz < k ? rock_air : gz == k ? upper_air : 1.0;
  });
  for (bool lininterp : {false, true}) {
    writable(tracerstuff).ctr_lininterp = lininterp;
    auto raw = [&](int col) {
      const int r = crossing[col], s = r - 1;
      if (lininterp)
        return grid.zg(1, s) + (grid.dzg(0, r) + grid.dzg(1, s)) * 0.5 *
                                   (std::sqrt(2 * (1 - upper_air)) + 1 - std::sqrt(2 * rock_air));
      return grid.zg(0, r) + (grid.dzg(0, r) + grid.dzg(1, r)) * (1 - upper_air);
    };
    const double shift = mean(raw) - (grid.domain_depth - bcs.air_thickness);
    FArray<double, 3> zfs(layer_layout(g));
    free_surface_topography(c.view(), g, zfs.view());
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix)
        EXPECT_NEAR(zfs(ix, iy, 1), raw(gcol(g.ix0 + ix, g.iy0 + iy)) - shift, 1e-13)
            << "column " << ix << "," << iy << " lininterp " << lininterp;
  }
  writable(tracerstuff).ctr_lininterp = false;
}

// Crust base in each column: the cell below the full crust holds 0.4 of
// crust, so the base lies 0.4 of that cell below its top. Column 6 is
// crust-free, column 7 all crust (the full depth: basalt_frac_ref is 1).
constexpr int crust_top_cell[nxt * nyt] = {3, 4, 7, 8, 11, 15, -1, -1};
constexpr double partial = 0.4;

double crust(int col, int gz) {
  if (col == 7) return 1.0;
  if (col == 6) return 0.0;
  const int k = crust_top_cell[col];
  return gz > k ? 1.0 : gz == k ? partial : 0.0;
}

double expected_thickness(int col) {
  if (col == 7) return grid.domain_depth;
  if (col == 6) return 0.0;
  const int k = crust_top_cell[col];
  return grid.domain_depth - (grid.zg(0, k + 1) - partial * (grid.dzg(0, k) + grid.dzg(1, k)));
}

TEST(CrustalThickness, SameThicknessOnEveryLayout) {
  build_box();
  const geominfo& g = writable(grid).gl;
  writable(phase_change).basalt_frac_ref = 1.0;
  FArray<double, 4> comp(scalar_layout(g));
  fill(comp.view(), crust);
  FArray<double, 3> th(layer_layout(g));
  crustal_thickness(comp.view(), g, false, th.view());
  for (int iy = -1; iy <= g.nypn; ++iy)
    for (int ix = -1; ix <= g.nxpn; ++ix) {
      const bool interior = ix >= 0 && ix < g.nxpn && iy >= 0 && iy < g.nypn;
      const double want = interior ? expected_thickness(gcol(g.ix0 + ix, g.iy0 + iy)) : grid.domain_depth;
      EXPECT_NEAR(th(ix, iy, 1), want, 1e-13) << "column " << ix << "," << iy;
    }
}

TEST(CrustalThickness, SearchStartsBelowTheFreeSurface) {
  // Air (no crust) fills the layers from 8 up, above a process boundary of
  // 2 and 4 processes; below it the crust of the other test. The depths stay
  // measured from the top of the domain.
  build_box();
  const geominfo& g = writable(grid).gl;
  writable(phase_change).basalt_frac_ref = 1.0;
  constexpr int first_air = 8;
  FArray<double, 4> comp(scalar_layout(g));
  fill(comp.view(), [](int col, int gz) { return gz >= first_air ? 0.0 : col == 6 || col == 7 ? 1.0 : crust(col, gz); });
  FArray<double, 3> zs(layer_layout(g)), th(layer_layout(g));
  zs.fill(grid.zg(0, first_air));
  crustal_thickness(comp.view(), g, false, th.view(), zs.view());
  // Bases below the surface as before; columns whose crust lies above it
  // are crust-free below the surface (the base at the surface); the last two
  // are crust down to the bottom.
  const double at_surface = grid.domain_depth - grid.zg(0, first_air);
  const double want[nxt * nyt] = {expected_thickness(0), expected_thickness(1), expected_thickness(2), at_surface,
                                  at_surface, at_surface, grid.domain_depth, grid.domain_depth};
  for (int iy = 0; iy < g.nypn; ++iy)
    for (int ix = 0; ix < g.nxpn; ++ix) EXPECT_NEAR(th(ix, iy, 1), want[gcol(g.ix0 + ix, g.iy0 + iy)], 1e-13);
}

}  // namespace
}  // namespace orv
