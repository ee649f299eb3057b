// Small grid levels for the halo, statistics and transfer tests: a Cartesian
// box or the Yin-Yang shell, decomposed over a given number of processes,
// with a uniform metric (the Yin-Yang cells carry sin(colatitude)).
#pragma once

#include <cmath>
#include <numbers>
#include <string>

#include "parallel/decompose.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"
#include "state/grid.hpp"

namespace orv::testgrid {

struct Shape {
  int nxtot = 8, nytot = 8, nztot = 4;
  bool yinyang = false;
  bool minoverlap = false;
  bool xper = false, yper = false;  // Cartesian: periodic x, y
};

// Sets the run-wide shape records for `s`.
inline void set_shape(const Shape& s) {
  control.yinyang = s.yinyang;
  control.spherical = s.yinyang;
  control.cartesian = !s.yinyang;
  grid.nxtot = s.nxtot;
  grid.nytot = s.nytot;
  grid.nztot = s.nztot;
  grid.nbtot = s.yinyang ? 2 : 1;
  grid.xyplus1 = s.yinyang;
  grid.yy_minoverlap = s.yinyang && s.minoverlap;
  if (s.yinyang) {
    const double pi = std::numbers::pi;
    grid.theta0 = pi / 4;
    grid.phi0 = -3 * pi / 4;
    grid.domain_width(1) = pi / 2;
    grid.domain_width(2) = 3 * pi / 2;
    bcs.x_bc = "yy";
    bcs.y_bc = "yy";
    bcs.x_periodic = bcs.y_periodic = false;
  } else {
    grid.theta0 = grid.phi0 = 0;
    grid.domain_width(1) = s.nxtot;
    grid.domain_width(2) = s.nytot;
    bcs.x_bc = s.xper ? "ww" : "nn";
    bcs.y_bc = s.yper ? "ww" : "nn";
    bcs.x_periodic = s.xper;
    bcs.y_periodic = s.yper;
  }
}

// Builds record g of the current shape on `nprocs` processes as seen from
// `rank`. With nprocs 1 the record needs no message at all (its
// reductions are skipped), so every process can build the one-process
// record of the whole grid as a reference.
inline void build_level(geominfo& g, int nprocs, int rank) {
  g = geominfo{};
  g.nnodes = nprocs;
  g.me = rank;
  g.comm_mesh = g.comm_duplicate = g.comm_vertical = g.comm_horizontal = comm_global();
  g.finest_grid = true;
  parallel_decompose(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, nprocs, g.nnx, g.nny, g.nnz, g.nnb);
  g.nxpn = grid.nxtot / g.nnx;
  g.nypn = grid.nytot / g.nny;
  g.nzpn = grid.nztot / g.nnz;
  g.nbpn = grid.nbtot / g.nnb;
  allocate_geominfo(g);
  fill_nodeno_bcs(g);
  g.dx = grid.domain_width(1) / grid.nxtot;
  g.dy = grid.domain_width(2) / grid.nytot;
  const double dz = 1.0 / grid.nztot;
  auto area = [&](int gi) {
    return control.yinyang ? std::sin(grid.theta0 + (gi + 0.5) * g.dx) * g.dx * g.dy : g.dx * g.dy;
  };
  g.garea = 0;
  for (int gi = 0; gi < grid.nxtot; ++gi) g.garea += area(gi) * grid.nytot * grid.nbtot;
  g.gvolume = g.garea;  // unit depth
  g.darea.fill(0.0);
  for (int j = 0; j < g.nypn; ++j)
    for (int i = 0; i < g.nxpn; ++i) {
      g.darea(i, j) = area(g.ix0 + i);
      for (int k = 0; k < g.nzpn; ++k) g.dvol(i, j, k) = g.darea(i, j) * dz;
    }
  for (int k = -1; k <= g.nzpn; ++k) {
    g.z(0, k) = (g.iz0 + k) * dz;
    g.z(1, k) = (g.iz0 + k + 0.5) * dz;
  }
  yy_edgeposition(g);
  if (control.yinyang) setup_yinyang_interp(g);
}

}  // namespace orv::testgrid
