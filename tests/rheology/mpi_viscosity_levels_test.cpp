// Staggered-point viscosities, operator diagonals and coarse-level
// viscosities under mpirun: every process's values equal those of the same
// grid held whole by one process, on every multigrid level.
// mpi-procs: 1 2 4
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "conditions/sidesbcs.hpp"
#include "multigrid/level_hierarchy.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/visc_to_coarse.hpp"
#include "rheology/viscosity_slots.hpp"
#include "rheology_grid.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using rheotest::cell_field;
using rheotest::visc_field;

// A smooth field with one stiff cell.
double field(int i, int j, int k, int) {
  // The exponents use a different factor for each index, so a swapped axis or a shifted offset
  // changes the value. The stiff cell adds a contrast of several hundred to its neighbours.
  if (i == 5 && j == 6 && k == 3) return 1000.0;
  return std::exp(std::sin(0.4 * i) + 0.3 * std::cos(0.7 * j) + 0.2 * k);
}

// Interior values of every slot of the level of g against the whole field w.
void expect_same(const FArray<double, 5>& e, const geominfo& g, const FArray<double, 5>& w, int level) {
  // Counts mismatches over the whole level, but only the first five are reported, which keeps a
  // broken level readable.
  int bad = 0;
  for (int s = 1; s <= viscostuff.nviscpoints; ++s)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int k = 0; k < g.nzpn; ++k)
        for (int j = 0; j < g.nypn; ++j)
          for (int i = 0; i < g.nxpn; ++i) {
            // Local indices run from 0 on each process, so the sub-block offsets turn them into
            // the global indices of w.
            const double a = e(i, j, k, ib, s), b = w(g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + ib, s);
            // Written as a negated <= so that a NaN counts as a mismatch. Where b is 0, a must be
            // exactly 0.
            if (!(std::abs(a - b) <= 1e-13 * std::abs(b)) && bad++ < 5)
              ADD_FAILURE() << "level " << level << " slot " << s << " at " << g.ix0 + i << " " << g.iy0 + j << " "
                            << g.iz0 + k << ": " << a << " vs " << b;
          }
}

void run_levels(bool aniso) {
  testgrid::Shape shape;
  shape.nxtot = 32;
  shape.nytot = 32;
  shape.nztot = 16;
  testgrid::build(shape);
  writable(control).quiet = true;
  writable(viscostuff).visc_interp_law = "g";
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = aniso;
  // Must follow the two flags and precede the fields, because exx and nviscpoints below come from
  // this layout.
  set_viscosity_slots();

  LevelHierarchy h;
  geominfo_levels& gm = h.gm;
  setup_multi(false, h);
  const int ngrid = h.ngrid;
  ASSERT_GE(ngrid, 2);

  std::vector<FArray<double, 5>> e, w;
  std::vector<geominfo> gw(ngrid + 1);
  for (int l = 0; l <= ngrid; ++l) {
    e.push_back(visc_field(gm(l, 0)));
    // Cells per process times processes gives the cell count of the whole level, which the record
    // gw[l] then holds as a single block.
    const int nx = h.nxm(l) * h.nnxm(l), ny = h.nym(l) * h.nnym(l);
    const int nz = h.nzm(l) * h.nnzm(l);
    coarse_geominfo(nx, ny, nz, grid.nbtot, 1, 1, 1, 1, gw[l], grid.gl);
    w.push_back(visc_field(gw[l]));
  }
  const geominfo& g0 = gm(0, 0);
  // Ghost cells are filled from the same global function, so both copies start interp_visc with
  // matching neighbours.
  rheotest::fill_global(e[0].view(), viscostuff.exx, g0, 32, 32, 16, field);
  rheotest::fill_global(w[0].view(), viscostuff.exx, gw[0], 32, 32, 16, field);
  FArray<double, 4> rho0 = cell_field(g0), rhow0 = cell_field(gw[0]);
  interp_visc(e[0], rho0, g0, true);
  interp_visc(w[0], rhow0, gw[0], true);
  expect_same(e[0], g0, w[0], 0);

  for (int l = 0; l < ngrid; ++l) {
    FArray<double, 4> rhoc = cell_field(gm(l + 1, 0)), rhowc = cell_field(gw[l + 1]);
    // Each level is restricted from the result of the one before, so a mismatch carries on to
    // coarser levels; the first level reported is the one to look at.
    visc_to_coarse(e[l], gm(l, 0), gm(l, 1), rhoc, e[l + 1], gm(l + 1, 0));
    visc_to_coarse_nnsame(w[l], gw[l], rhowc, w[l + 1], gw[l + 1]);
    expect_same(e[l + 1], gm(l + 1, 0), w[l + 1], l + 1);
  }
  for (geominfo& g : gw) deallocate_geominfo(g);
  free_level_records(h);
  // These settings are global and would otherwise carry over into later tests.
  writable(viscostuff).aniso_visc_shear = writable(viscostuff).aniso_visc_normal = false;
}

TEST(ViscosityLevelsMpi, IsotropicEqualOnEveryLayout) { run_levels(false); }
TEST(ViscosityLevelsMpi, AnisotropicEqualOnEveryLayout) { run_levels(true); }

}  // namespace
}  // namespace orv
