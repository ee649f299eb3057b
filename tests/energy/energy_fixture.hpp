// Grids and fields of the energy tests: a non-dimensional box of constant
// density built by the start-up grid routines (isothermal bottom 1 and top
// 0, reflecting or periodic sides), the fields the energy step and the
// advection driver take, and helpers over the owned cells.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "driver/relax_kernel.hpp"
#include "energy/advection.hpp"
#include "energy/energy_step.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/iterpars.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::energytest {

struct Box {
  int nx = 8, ny = 1, nz = 8;
  double ar1 = 1, ar2 = 1;  // aspect ratios
  const char* x_bc = "rr";
  const char* y_bc = "rr";
};

// Builds the grid of box b on every process (collective), with the settings
// of a Boussinesq run: constant density, no dissipation or adiabatic
// heating, no internal heating, isothermal walls at 1 (bottom) and 0 (top).
inline void build(const Box& b) {
  gridtest::build_shape("cartesian", b.nx, b.ny, b.nz, b.ar1, b.ar2, b.x_bc, b.y_bc);
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
  writable(tracerstuff) = tracerstuff_t();
  writable(bcs).topt_mode = "isothermal";
  writable(bcs).bott_mode = "iso";
  writable(bcs).topt_val = 0;
  writable(bcs).bott_val = 1;
  ::testsupport::walls_from_settings();
  writable(refstat).di0 = 0;
  writable(refstat).density_mode = 0;
  writable(refstat).deltat_super = 1;
  writable(refstat).deltat_dimensional = 1;  // implicit change limits of 100 and 200
  writable(control).quiet = true;
  writable(control).compressible = false;
  writable(control).phase_changes = false;
  writable(timestep).diffusion_beta = 0;
}

// Fields of the finest grid; constant density, heat capacity and
// conductivity (kappa), at rest.
struct Fields {
  FArray<double, 4> temp, rho, cp, expan;
  FArray<double, 5> u, tcond, comp, fmelt, eta;
  FArray<double, 2> enprof;
  int nx, ny, nz, nb;
  explicit Fields(double kappa = 1.0) {
    const geominfo& g = grid.gl;
    nx = g.nxpn;
    ny = g.nypn;
    nz = g.nzpn;
    nb = g.nbpn;
    for (FArray<double, 4>* a : {&temp, &rho, &cp, &expan}) a->allocate(scalar_layout(g));
    rho.fill(1.0);
    cp.fill(1.0);
    u.allocate(vp_layout(g));
    tcond.allocate(multi_layout(g, 3));
    tcond.fill(kappa);
    for (FArray<double, 5>* a : {&comp, &fmelt, &eta}) a->allocate(Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1}, Range{1, 1});
    enprof.allocate(Range{1, 6}, Range{0, grid.nztot});
  }
};

// Cell centre of local cell (i, j, k): x, y, z.
inline double xc(int i) { return (grid.gl.ix0 + i + 0.5) * grid.dx; }
inline double yc(int j) { return (grid.gl.iy0 + j + 0.5) * grid.dy; }
inline double zc(int k) { return grid.zl(1, k); }

// a(i, j, k, b) = fn(x, y, z) on every cell, ghosts included.
inline void fill_xyz(FArray<double, 4>& a, const std::function<double(double, double, double)>& fn) {
  const geominfo& g = grid.gl;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i) a(i, j, k, b) = fn(xc(i), yc(j), zc(k));
}

// fn(i, j, k, b) over the owned cells of the finest grid.
inline void owned(const std::function<void(int, int, int, int)>& fn) {
  const geominfo& g = grid.gl;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int k = 0; k < g.nzpn; ++k)
      for (int j = 0; j < g.nypn; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) fn(i, j, k, b);
}

// Global volume integral, minimum and maximum of a over the owned cells.
struct Stats {
  double integral, min, max;
};
inline Stats stats(const FArray<double, 4>& a) {
  const geominfo& g = grid.gl;
  double s = 0, lo = 1e300, hi = -1e300;
  owned([&](int i, int j, int k, int b) {
    s += a(i, j, k, b) * g.dvol(i, j, k);
    lo = std::min(lo, a(i, j, k, b));
    hi = std::max(hi, a(i, j, k, b));
  });
  grsum(&s, 1, g);
  grlow(&lo, 1, g);
  grhigh(&hi, 1, g);
  return {s, lo, hi};
}

// Whether an implicit conduction takes the dense direct solution: the
// Stokes kernel that the settings name is "direct".
inline bool direct_conduction() {
  const std::optional<RelaxForm> form = relax_form_of(iterpars.relax_kernel);
  return form && form->kernel == RelaxKernel::direct;
}

// One explicit energy step of length dt at model time `time`; returns the
// step as the energy step left it.
inline double energy_step(Fields& f, double dt, double time = 0) {
  double ftop = 0, fbot = 0;
  TracerStore no_tracers;
  LevelHierarchy levels;
  diffusion_rq_vd_ah(f.temp, f.u, f.rho, f.eta, f.comp, f.fmelt, 1.0, f.tcond, f.cp, f.expan, true, f.nx, f.ny, f.nz,
                     f.nb, 0.0, dt, time, 0.0, f.enprof, ftop, fbot, no_tracers, levels, direct_conduction(),
                     ::testsupport::walls());
  return dt;
}

// `steps` advection steps of f.temp as a field that is not temperature, by
// the named scheme with order (or passes) iord and TVD limiter `limiter`;
// inflow walls give it the value outside_val.
struct Scheme {
  const char* name;
  int iord;
  double limiter = 2.0;
};
inline void advect(Fields& f, const Scheme& s, int steps, double dt, double outside_val = 0.0) {
  writable(timestep).advection_scheme = s.name;
  writable(timestep).tvd_limiter = s.limiter;
  for (int n = 0; n < steps; ++n)
    advection_field(f.temp, f.u, f.rho, f.comp, f.fmelt, ::testsupport::walls(), false, f.nx, f.ny, f.nz, f.nb,
                    outside_val, dt, s.iord, f.enprof, false);
}

}  // namespace orv::energytest
