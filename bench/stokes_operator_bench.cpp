// The classic Stokes operator and smoother on one grid level: wall time per
// residual evaluation of all four equations and per smoothing step, and per
// cell, on a free-slip box of uniform viscosity (2-D n x n or 3-D n^3), for
// the current process count. Prints its figures; run as
// `stokes_operator_bench [2d|3d] [n] [repeats] [jacobi|redblack]`, under
// mpirun for several processes.
#include <cstdlib>
#include <iostream>
#include <string>

#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "driver/relax_kernel.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/residuals.hpp"

using namespace orv;

int main(int argc, char** argv) {
  // The bench sets the settings records up as start-up does.
  control_t& control = writable(orv::control);
  grid_t& grid = writable(orv::grid);
  iterpars_t& iterpars = writable(orv::iterpars);
  viscostuff_t& viscostuff = writable(orv::viscostuff);
  const std::string dim = argc > 1 ? argv[1] : "3d";
  const int n = argc > 2 ? std::atoi(argv[2]) : 64;
  const int repeats = argc > 3 ? std::atoi(argv[3]) : 20;
  const std::string order = argc > 4 ? argv[4] : "jacobi";

  mpiinitialize();
  params::assign_defaults();
  control.me0 = mynode_global() == 0;
  control.quiet = true;
  control.dimensional_units = false;
  grid.domain_depth = 1;
  grid.shape = "cartesian";
  grid.nxtot = grid.nztot = n;
  grid.nytot = dim == "2d" ? 1 : n;
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  iterpars.redblack = order == "redblack";
  std::cout.setstate(std::ios::failbit);  // keep the set-up report out of the figures
  check_geom();
  grid_generation();
  std::cout.clear();

  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  FArray<double, 5> u(vp_layout(g)), rhs(u.bounds()), res(u.bounds());
  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  // Uniform viscosity 1; the rheology derives the other slots from it.
  viscostuff.visc_interp_law = "g";
  set_viscosity_slots();
  FArray<double, 5> eta(visc_field_bounds(nx, ny, nz, nb));
  eta.fill(1.0);
  interp_visc(eta.view(), rho.view(), g, true);
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) rhs(i, j, k, b, 3) = ((g.ix0 + i + g.iy0 + j + g.iz0 + k) % 7) - 3.0;

  Norms4 rrms, rmax;
  StokesScratch scratch;
  CellSmoother cell;  // unused by the classic kernel timed here
  const StokesSettings settings = stokes_settings_of_records();
  static const WallValues no_walls;  // none bound here: the walls take none
  const RelaxForm form = bound_relax_form(settings, no_walls);
  const RelaxFactors factors = relax_factors_of_settings(settings);
  auto time_it = [&](auto&& work) {
    work();
    gsync();
    const double t0 = dclock();
    for (int r = 0; r < repeats; ++r) work();
    gsync();
    return (dclock() - t0) / repeats;
  };
  const double t_res = time_it([&] {
    calc_residue_all(u.view(), rho.view(), eta.view(), rhs.view(), CStencil(), g, nx, ny, nz, nb, res.view(), rrms,
                     rmax, form, scratch);
  });
  const double t_relax = time_it([&] {
    relax_all(u.view(), rho.view(), eta.view(), rhs.view(), CStencil(), 0.0, g, nx, ny, nz, nb, rrms, rmax, form,
              factors, scratch, cell);
  });

  const double cells = static_cast<double>(nx) * ny * nz * nb;
  console::form(console::always, "(a,a,a,i5,a,i4,a,a)", "box ", dim, ", n =", n, ", on", numnodes_global(),
                " processes, ", order);
  console::form(console::always, "(a,i10)", "cells per process:", nx * ny * nz * nb);
  console::form(console::always, "(a,f12.3,a,f10.2,a)", "residual, four equations :", t_res * 1e3, " ms per call",
                t_res / cells * 1e9, " ns per cell");
  console::form(console::always, "(a,f12.3,a,f10.2,a)", "smoothing step           :", t_relax * 1e3, " ms per call",
                t_relax / cells * 1e9, " ns per cell");
  mpifinalize();
  return 0;
}
