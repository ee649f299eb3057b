// mpi-procs: 1 2 4 8
// Initial temperature on several processes: a pattern with noise has in
// every cell exactly the value that one process holding the whole grid
// gives it; the wall heat flux of the conductive profile is the analytic
// one in a box and in a spherical shell.
#include <gtest/gtest.h>

#include <string>

#include "../parallel/halo_test_grid.hpp"
#include "initial/init_temp.hpp"
#include "conditions/sidesbcs.hpp"
#include "conditions/wall_heat_flux.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/init.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv {
namespace {

using F4 = FArray<double, 4>;

// A field with one ghost layer on each side in x, y and z; cells count from 0 but blocks from 1.
F4 scalar(int nx, int ny, int nz, int nb) { return F4(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}); }

// The order counts: the reset comes before the settings, the grid is built from them, and the wall
// values are taken last, once bcs holds the temperatures 0 and 1 and the isothermal modes.
void build(const char* shape, int nx, int ny, int nz, double ar1, double ar2) {
  gridtest::reset();
  writable(grid).shape = shape;
  writable(grid).nxtot = nx;
  writable(grid).nytot = ny;
  writable(grid).nztot = nz;
  writable(grid).aspect_ratio(1) = ar1;
  writable(grid).aspect_ratio(2) = ar2;
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  gridtest::build();
  writable(bcs).x_periodic = writable(bcs).y_periodic = false;
  writable(bcs).topt_val = 0;
  writable(bcs).bott_val = 1;
  writable(bcs).topt_mode = "isothermal";
  writable(bcs).bott_mode = "isothermal";
  ::testsupport::walls_from_settings();
}

// Fills the pattern twice with the same routine, once on this process's part and once on a grid
// held whole, so the noise must depend on a cell's place in the whole grid and not on the order in
// which a process visits its cells.
TEST(InitialTemperature, NoiseIndependentOfLayout) {
  for (const char* shape : {"cartesian", "yinyang"}) {
    if (std::string(shape) == "yinyang")
      build(shape, 8, 24, 4, 1, 1);
    else
      build(shape, 8, 8, 4, 2, 2);
    writable(init).imode_t = "cells";
    writable(init).amp_t = 0.2;
    const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
    F4 t = scalar(nx, ny, nz, nb);
    fill_temperature_pattern(t, grid.gl, nx, ny, nz, nb, 1.0);
    geominfo whole;
    testgrid::build_whole(whole);
    F4 tw = scalar(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot);
    fill_temperature_pattern(tw, whole, grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, 1.0);
    const geominfo& g = grid.gl;
    int differ = 0;
    double spread = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            // The offsets ix0, iy0, iz0 and ib0 lead from a local cell to the same cell of the
            // whole grid.
            const double v = t(ix, iy, iz, ib), w = tw(ix + g.ix0, iy + g.iy0, iz + g.iz0, ib + g.ib0);
            // Compared without a tolerance, since the same cell should get the same bits in any
            // layout.
            if (v != w) ++differ;
            // Two fields without noise would also agree, so the largest distance from the mean
            // value 0.5 is kept to show that there is some.
            spread = std::max(spread, std::abs(v - 0.5));
          }
    EXPECT_EQ(differ, 0) << shape;
    EXPECT_GT(spread, 0.05) << shape;  // the noise is there
    deallocate_geominfo(whole);
  }
}

TEST(WallHeatFlux, ConductiveProfile) {
  struct G {
    const char* shape;
    int nx, ny, nz;
    double ar1, ar2;
  };
  for (const G geo : {G{"cartesian", 8, 4, 8, 2, 1}, G{"spherical", 4, 8, 8, 0.8, 1.6}}) {
    build(geo.shape, geo.nx, geo.ny, geo.nz, geo.ar1, geo.ar2);
    writable(init).imode_t = "conductive";
    writable(init).amp_t = 0;
    const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
    F4 t = scalar(nx, ny, nz, nb);
    fill_temperature_pattern(t, grid.gl, nx, ny, nz, nb, 1.0);
    // Fills the ghost cells from the wall temperatures; the flux through a wall needs them.
    t_sidesbcs(t, grid.gl, ::testsupport::walls());
    FArray<double, 5> k(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{1, 3});
    k.fill(1.0);
    FArray<double, 4> f2d(Range{1, 2}, Range{-1, nx}, Range{-1, ny}, Range{1, nb});
    const FView<double, 4> maps = f2d.view();
    double ftop = 0, fbot = 0;
    topbotflux(t, k, ::testsupport::walls(), nx, ny, nz, nb, ftop, fbot, true, &maps);
    // The box has unit depth, unit conductivity and a temperature difference of 1, so the flux is
    // 1 at both walls.
    double want_top = 1, want_bot = 1;
    if (control.spherical) {
      // In a shell the conductive profile is a constant plus b / r. The expected flux is its
      // difference quotient between the wall and the nearest cell centre r1, which is exactly b /
      // (rs * r1) at the top, and not the derivative b / rs^2 at the wall itself. That is why the
      // tolerance can be 1e-12 on only 8 levels.
      const double rs = grid.r_surf, rc = grid.r_cmb, b = rc * rs / (rs - rc);
      // Uses the top level of the whole grid, so that processes holding only lower levels expect
      // the same value.
      want_top = b / (rs * (rc + grid.zg(1, grid.nztot - 1)));
      want_bot = b / (rc * (rc + grid.zg(1, 0)));
    }
    EXPECT_NEAR(ftop, want_top, 1e-12) << geo.shape;
    EXPECT_NEAR(fbot, want_bot, 1e-12) << geo.shape;
    // Every process of a column holds both maps.
    for (int iy = 0; iy < ny; ++iy)
      for (int ix = 0; ix < nx; ++ix) {
        // The first index selects the wall: 2 is the top and 1 the bottom.
        EXPECT_NEAR(f2d(2, ix, iy, 1), want_top, 1e-12);
        EXPECT_NEAR(f2d(1, ix, iy, 1), want_bot, 1e-12);
      }
  }
}

}  // namespace
}  // namespace orv
