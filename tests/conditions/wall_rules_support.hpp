// Fixtures of the wall-rule tests: a one-process grid record that holds
// every wall, built by hand with a chosen metric, fields filled with distinct
// interior values and marked ghosts, a reset of the records the rules read,
// and setters of the side letters and the top velocity mode.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/farray.hpp"
#include "parallel/decompose.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::walltest {

// Value of every ghost before a rule runs; a rule that leaves a ghost alone
// leaves this value.
inline constexpr double kGhost = -777.0;

// Records read by the rules, back to a neutral state: the built-in key
// defaults, then Cartesian, all sides reflecting, isothermal top at 300,
// "iso" bottom at 0, free-slip top and bottom, no rafts. Records are reset
// member by member: the parameter tables keep the addresses of their arrays.
inline void reset_state() {
  params::assign_defaults();
  writable(bcs).t_patch = 1.0;
  writable(bcs).x_periodic = writable(bcs).y_periodic = false;
  writable(bcs).top_rigid = writable(bcs).top_permeable = writable(bcs).moving_top = writable(bcs).spreading_centre = writable(bcs).extension = false;
  writable(bcs).convergent_margin = writable(bcs).plates_vosk = writable(bcs).plates_pannor = writable(bcs).forced_plates = false;
  writable(bcs).bot_rigid = writable(bcs).bot_permeable = writable(bcs).moving_mantle = false;
  ::testsupport::clear_walls();
  writable(bcs).cid.deallocate();
  writable(control).me0 = true;
  writable(control).cartesian = true;
  writable(control).cylindrical = writable(control).spherical = writable(control).yinyang = writable(control).axisymmetric = false;
  writable(control).twod_xz = writable(control).twod_yz = false;
  writable(control).cont_rafts = writable(control).cont_tracers = writable(control).total_pressure = false;
  writable(contstuff).rafts_move = false;
  writable(grid).nxtot = 4;
  writable(grid).nytot = 3;
  writable(grid).nztot = 3;
  writable(grid).domain_depth = 1.0;
  writable(grid).domain_width(1) = 2.0;
  writable(grid).domain_width(2) = 1.0;
  writable(grid).theta0 = writable(grid).phi0 = 0.0;
  writable(bcs).topt_mode = "isothermal";
  writable(bcs).topt_val = 300.0;
  writable(bcs).bott_mode = "iso";
  writable(bcs).bott_val = 0.0;
  writable(bcs).outt_val = -1.0;
  writable(bcs).topv_mode = writable(bcs).botv_mode = "free-slip";
  writable(bcs).x_bc = writable(bcs).y_bc = "rr";
  writable(init).blthick = 0.1;
  writable(refstat).deltat_dimensional = 1.0;
}

// Side letters of x and y, with the periodic flags the boundary check
// derives from them.
inline void sides(const char* x, const char* y) {
  writable(bcs).x_bc = x;
  writable(bcs).y_bc = y;
  writable(bcs).x_periodic = writable(bcs).x_bc == "ww";
  writable(bcs).y_periodic = writable(bcs).y_bc == "ww";
}

// Top velocity mode, with the flags the boundary check derives from it.
inline void set_top(const char* mode) {
  writable(bcs).topv_mode = mode;
  const std::string m = mode;
  writable(bcs).top_rigid = m != "permeable" && m != "free-slip";
  writable(bcs).top_permeable = m == "permeable";
  writable(bcs).moving_top = m == "moving";
  writable(bcs).spreading_centre = m == "spreading";
  writable(bcs).extension = m == "extension";
  writable(bcs).convergent_margin = m == "convergence";
  writable(bcs).forced_plates = m == "plates:grid";
  writable(bcs).plates_vosk = m == "plates:Vosk";
  writable(bcs).plates_pannor = m == "plates:Pannor";
}

// Global grid of the one-process record: nx x ny x nz cells of widths dx,
// dy; vertical walls at uneven heights; radii from r_cmb.
struct Shape {
  int nx = 4, ny = 3, nz = 3, nb = 1;
  double dx = 0.25, dy = 1.0 / 3.0;
  double r_cmb = 0.0;
  bool finest = true;
};

// Height of global wall k of a level of nz cells (k may reach beyond the
// domain for the ghost cells): uneven spacing, 0 at the bottom, 1 at the top.
inline double wall_height(int k, int nz) {
  const double s = double(k) / nz;
  return s + 0.04 * std::sin(3.0 * s * 3.141592653589793);
}

// Fills the metric of record g whose global level has nxg x nyg x nzg cells:
// heights, spacings, radii, colatitudes (spherical), column areas and the
// owned ranges of a shape without overlap.
inline void fill_metric(geominfo& g, const Shape& s, int nxg, int nyg, int nzg) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  g.dx = s.dx;
  g.dy = s.dy;
  for (int k = -1; k <= nz; ++k) {
    const double zw = wall_height(k + g.iz0, nzg), zn = wall_height(k + g.iz0 + 1, nzg);
    const double zc = 0.5 * (zw + zn);
    g.z(0, k) = zw;
    g.z(1, k) = zc;
    g.dz(0, k) = zc - zw;
    g.dz(1, k) = zn - zc;
    g.rad(0, k) = zw + s.r_cmb;
    g.rad(1, k) = zc + s.r_cmb;
  }
  if (g.sinth.allocated())
    for (int i = -1; i <= nx; ++i) {
      g.sinth(0, i) = std::sin(grid.theta0 + (g.ix0 + i) * s.dx);
      g.sinth(1, i) = std::sin(grid.theta0 + (g.ix0 + i + 0.5) * s.dx);
    }
  g.darea.fill(0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) g.darea(i, j) = 1.0 + 0.1 * (i + g.ix0) + 0.03 * (j + g.iy0);
  g.garea = 0.0;
  for (int j = 0; j < nyg; ++j)
    for (int i = 0; i < nxg; ++i) g.garea += 1.0 + 0.1 * i + 0.03 * j;
  g.garea *= s.nb;
  for (int j = -1; j <= ny; ++j) {
    g.yy_ixmin(j) = 0;
    g.yy_ixmax(j) = nx - 1;
  }
  (void)nzg;
}

// One process holding every wall of a level of the given shape. The wall
// temperatures the rules read start from the settings, as at start-up.
inline geominfo make_record(const Shape& s) {
  ::testsupport::walls_from_settings();
  geominfo g;
  g.nxpn = s.nx;
  g.nypn = s.ny;
  g.nzpn = s.nz;
  g.nbpn = s.nb;
  g.nnx = g.nny = g.nnz = g.nnb = 1;
  g.nnodes = 1;
  g.me = 0;
  g.finest_grid = s.finest;
  allocate_geominfo(g);
  fill_nodeno_bcs(g);
  fill_metric(g, s, s.nx, s.ny, s.nz);
  return g;
}

// Distinct interior value of component c at cell (ix, iy, iz) of block ib.
inline double interior_value(int c, int ix, int iy, int iz, int ib) {
  return 1.0 + 0.5 * c + 0.013 * ix + 0.17 * iy + 2.3 * iz + 0.71 * ib + 0.01 * ix * iy + 0.002 * iz * iz;
}

// A cell-centred field (-1:nx, -1:ny, -1:nz, 1:nb): interior values, ghosts kGhost.
inline FArray<double, 4> scalar_field(const Shape& s) {
  FArray<double, 4> a(Range{-1, s.nx}, Range{-1, s.ny}, Range{-1, s.nz}, Range{1, s.nb});
  a.fill(kGhost);
  for (int ib = 1; ib <= s.nb; ++ib)
    for (int iz = 0; iz < s.nz; ++iz)
      for (int iy = 0; iy < s.ny; ++iy)
        for (int ix = 0; ix < s.nx; ++ix) a(ix, iy, iz, ib) = interior_value(1, ix, iy, iz, ib);
  return a;
}

// A velocity-pressure field (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4): interior
// values on the cells and on the wall faces x = nx, y = ny (vx, vy) and
// z = nz (vz); every other entry kGhost.
inline FArray<double, 5> vp_field(const Shape& s) {
  FArray<double, 5> u(Range{-1, s.nx + 1}, Range{-1, s.ny + 1}, Range{-1, s.nz}, Range{1, s.nb}, Range{1, 4});
  u.fill(kGhost);
  for (int c = 1; c <= 4; ++c)
    for (int ib = 1; ib <= s.nb; ++ib)
      for (int iz = 0; iz < s.nz + (c == 3); ++iz)
        for (int iy = 0; iy < s.ny + (c == 2); ++iy)
          for (int ix = 0; ix < s.nx + (c == 1); ++ix) u(ix, iy, iz, ib, c) = interior_value(c, ix, iy, iz, ib);
  return u;
}

}  // namespace orv::walltest
