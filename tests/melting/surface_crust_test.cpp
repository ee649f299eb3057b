// Free surface, crustal thickness and vacuum cells on one process: the
// columns that stop the run, a crust search on a single layer, and the
// cells above a surface.
#include <gtest/gtest.h>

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
#include "support/death_test_output.hpp"

namespace orv {
namespace {

void build_box(int nz) {
  testgrid::Shape s;
  s.nxtot = 2;
  s.nytot = 2;
  s.nztot = nz;
  testgrid::build(s);
  writable(control).quiet = true;
  writable(comppars).ncompfields = 1;
  writable(comppars).c_air = 1;
}

TEST(FreeSurfaceDeathTest, ColumnsWithoutASurface) {
  build_box(4);
  const geominfo& g = grid.gl;
  FArray<double, 5> c(multi_layout(g, 1));
  FArray<double, 3> zfs(layer_layout(g));
  // No air at all.
  c.fill(0.0);
  EXPECT_ENDS_RUN(free_surface_topography(c.view(), g, zfs.view()),
                  "ERROR in free_surface_topography: surface not found");
  // Air only in the ghost above the top: air on rock, but no crossing inside.
  for (int iy = -1; iy <= g.nypn; ++iy)
    for (int ix = -1; ix <= g.nxpn; ++ix) c(ix, iy, g.nzpn, 1, 1) = 1.0;
  EXPECT_ENDS_RUN(free_surface_topography(c.view(), g, zfs.view()), "ERROR: free surface not found");
}

TEST(CrustalThicknessDeathTest, ColumnWithoutABase) {
  build_box(4);
  const geominfo& g = grid.gl;
  FArray<double, 4> comp(scalar_layout(g));
  FArray<double, 3> th(layer_layout(g));
  comp.fill(1.0);
  writable(phase_change).basalt_frac_ref = 0.5;
  EXPECT_ENDS_RUN(crustal_thickness(comp.view(), g, false, th.view()), "ERROR in crustal_thickness: base of crust not found");
}

TEST(CrustalThickness, SingleLayerWithTrilinearFields) {
  // The thin-crust test reads the cells below the top one: with one layer
  // the window stops at the ghost below.
  build_box(1);
  const geominfo& g = grid.gl;
  ASSERT_EQ(g.nzpn, 1);
  FArray<double, 4> comp(scalar_layout(g));
  FArray<double, 3> th(layer_layout(g));
  comp.fill(0.0);
  for (int iy = 0; iy < g.nypn; ++iy)
    for (int ix = 0; ix < g.nxpn; ++ix) comp(ix, iy, 0, 1) = 0.3;
  crustal_thickness(comp.view(), g, true, th.view());
  // cm = 0 and the top cell below (1 + cm)/2: v = 0.3 of the cell.
  EXPECT_NEAR(th(0, 0, 1), 0.3 * (grid.dzg(0, 0) + grid.dzg(1, 0)), 1e-14);
}

TEST(VacuumCells, AboveTheSurfaceOnly) {
  build_box(4);
  const geominfo& g = grid.gl;
  FArray<double, 3> zs(layer_layout(g));
  FArray<double, 4> vac(scalar_layout(g));
  zs.fill(g.z(1, 2));  // the centre of layer 2 is not above it
  zs(1, 1, 1) = g.z(1, 0) - 1e-9;
  flag_vacuum_cells(zs.view(), g, vac.view());
  for (int iz = -1; iz <= g.nzpn; ++iz) {
    const bool inside = iz >= 0 && iz < g.nzpn;
    EXPECT_EQ(vac(0, 0, iz, 1), inside && iz > 2 ? 1.0 : 0.0) << iz;
    EXPECT_EQ(vac(1, 1, iz, 1), inside ? 1.0 : 0.0) << iz;
    EXPECT_EQ(vac(-1, 0, iz, 1), 0.0);
  }
}

}  // namespace
}  // namespace orv
