// Halo exchange and global statistics: wall time per call on a 3-D box or
// the Yin-Yang shell, for the current process count. Prints its figures;
// run as `halo_exchange_bench [box|yinyang] [n] [repeats]`, under mpirun for
// several processes.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"

using namespace orv;

// Builds a grid from the command line, allocates a scalar field and a four-component field of
// ones, and times three operations on them through one shared timing lambda. The order of set-up
// matters: defaults first, then the overrides, then the grid generation, because the array sizes
// are read from the finished geometry in grid.gl. Each process makes the timed calls, but only the
// one with me0 set prints.
int main(int argc, char** argv) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  grid_t& grid = writable(orv::grid);
  const std::string shape = argc > 1 ? argv[1] : "box";
  const int n = argc > 2 ? std::atoi(argv[2]) : 64;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 50;

  mpiinitialize();
  // This has to precede the assignments below, which replace some of the defaults it sets.
  params::assign_defaults();
  control.me0 = mynode_global() == 0;
  control.quiet = true;
  control.dimensional_units = false;
  grid.domain_depth = 1;
  if (shape == "yinyang") {
    grid.shape = "yinyang";
    grid.nxtot = n;
    // Integer division: n = 64 gives 32 cells in z, and n = 65 gives 32 as well.
    grid.nztot = n / 2;
  } else {
    grid.shape = "cartesian";
    grid.nxtot = grid.nytot = grid.nztot = n;
    writable(bcs).x_bc = writable(bcs).y_bc = "ww";
    writable(bcs).x_periodic = writable(bcs).y_periodic = true;
  }
  std::cout.setstate(std::ios::failbit);  // keep the set-up report out of the figures
  check_geom();
  grid_generation();
  // Without this clear, whatever is inserted into cout later would be dropped too.
  std::cout.clear();

  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // The cast comes first so that the whole product is formed in size_t. One ghost layer lies on
  // either side: nx = ny = nz = 64 with nb = 1 needs 66 x 66 x 66 = 287496 values.
  std::vector<double> scalar(static_cast<std::size_t>(nx + 2) * (ny + 2) * (nz + 2) * nb, 1.0);
  std::vector<double> vp(static_cast<std::size_t>(nx + 3) * (ny + 3) * (nz + 2) * nb * 4, 1.0);

  auto time_it = [&](auto&& work) {
    work();  // warm-up: buffers and first messages
    gsync();
    const double t0 = dclock();
    for (int r = 0; r < repeats; ++r) work();
    // This call falls inside the measured interval, so at 50 repeats a fiftieth of its cost is
    // added to each figure.
    gsync();
    return (dclock() - t0) / repeats;
  };
  const double t_scalar = time_it([&] { exchange_sides_scalar(FView<double, 4>(scalar.data(), scalar_layout(g)), g); });
  const double t_vp = time_it([&] { exchange_sides(FView<double, 5>(vp.data(), vp_layout(g)), g, 1, 5); });
  double vmin = 0, vmax = 0;
  const double t_stat = time_it([&] { gfield_volmean(FView<const double, 4>(scalar.data(), scalar_layout(g)), g, vmin, vmax); });

  // The times are those of this one process, not a maximum over the processes.
  if (control.me0) {
    console::form(console::each_always, "(a,a,a,i5,a,i4,a)", "grid ", shape, ", n =", n, ", on", numnodes_global(),
                  " processes");
    console::form(console::each_always, "(a,i8,a,i5,a,i5,a,i5,a)", "cells per process:", nx * ny * nz * nb, "  (", nx,
                  " x", ny, " x", nz, ")");
    console::form(console::each_always, "(a,f12.3,a)", "scalar halo exchange         :", t_scalar * 1e3,
                  " ms per call");
    console::form(console::each_always, "(a,f12.3,a)", "velocity-pressure exchange   :", t_vp * 1e3, " ms per call");
    console::form(console::each_always, "(a,f12.3,a)", "volume mean with extremes    :", t_stat * 1e3, " ms per call");
  }
  mpifinalize();
  return 0;
}
