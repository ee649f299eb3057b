/*
 * Counts the owned cells whose collected weight is exactly zero, sorts them by position, and fills
 * them with sums over the smallest surrounding box that holds weight. The census comes first,
 * since the fill compares its own finds with the number of empty cells it is given, and the global
 * test lets all processes decide alike whether to enter the fill. The fill refreshes ghost layers,
 * gathers all box sums, and only then writes to the fields.
 */
#include "tracers/empty_cells.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

CellCensus census_cells(FView<const double, 4> n) {
  const geominfo& g = grid.gl;
  check_layout(n, scalar_layout(g), "census_cells");
  CellCensus c;
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    const double v = n(ix, iy, iz, ib);
    c.pmin = std::min(c.pmin, v);
    c.pmax = std::max(c.pmax, v);
    if (v != 0) return;
    int kind;
    // The boundary layers are tested first: a single layer touching both boundaries counts as
    // bottom, and a row end within these layers is not counted as edge.
    if (iz == 0 && g.bot) {
      kind = n0_bot;
    } else if (g.top && iz == g.nzpn - 1) {
      kind = n0_top;
    } else {
      // A two-dimensional run waives the test across its plane, where a direction one cell wide
      // would make every cell an edge.
      const bool inner_x = (ix != g.yy_ixmin(iy) && ix != g.yy_ixmax(iy)) || control.twod_yz;
      const bool inner_y = (iy != g.yy_iymin(ix) && iy != g.yy_iymax(ix)) || control.twod_xz;
      kind = inner_x && inner_y ? n0_internal : n0_edge;
    }
    ++c.n0cell[static_cast<std::size_t>(kind)];
  });
  return c;
}

bool empty_anywhere(const CellCensus& c) {
  // gisum replaces its argument with the sum over the processes, so it is given a copy.
  int k = c.empty();
  gisum(&k, 1, grid.gl);
  return k > 0;
}

void fill_empty_cells(FView<double, 4> n, const std::vector<FView<double, 4>>& sums, double pmax, int nnc) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  check_layout(n, scalar_layout(g), "fill_empty_cells");
  for (const FView<double, 4>& s : sums) check_layout(s, scalar_layout(g), "fill_empty_cells");
  struct Filled {
    int ix, iy, iz, ib;
    double nn;
  };
  std::vector<Filled> cells;
  std::vector<double> values;  // sums.size() per recorded cell
  // From a corner of a block with 4 cells a side, half-width 4 already reaches the far ghost
  // layer, so a larger box could add nothing.
  const int max_distance = std::max({nx, ny, nz});
  // The boxes reach into the ghost layer past a face that another process
  // holds: refresh it (the deposits leave it at zero).
  exchange_sides_scalar(n, g);
  for (const FView<double, 4>& s : sums) exchange_sides_scalar(s, g);
  const int xlo = g.xmside ? 0 : -1, xhi = g.xpside ? nx - 1 : nx;
  const int ylo = g.ymside ? 0 : -1, yhi = g.ypside ? ny - 1 : ny;
  const int zlo = g.bot ? 0 : -1, zhi = g.top ? nz - 1 : nz;
  each_owned_cell(g, [&](int ix, int iy, int iz, int ib) {
    if (n(ix, iy, iz, ib) != 0) return;
    for (int di = 1;; ++di) {
      const int x0 = std::max(ix - di, xlo), x1 = std::min(ix + di, xhi);
      const int y0 = std::max(iy - di, ylo), y1 = std::min(iy + di, yhi);
      const int z0 = std::max(iz - di, zlo), z1 = std::min(iz + di, zhi);
      auto box_sum = [&](const FView<double, 4>& a) {
        double s = 0;
        for (int kz = z0; kz <= z1; ++kz)
          for (int ky = y0; ky <= y1; ++ky)
            for (int kx = x0; kx <= x1; ++kx) s += a(kx, ky, kz, ib);
        return s;
      };
      const double nn = box_sum(n);
      if (nn > 0) {
        cells.push_back({ix, iy, iz, ib, nn});
        // Summing over the same box as n keeps the ratio a mean weighted by n: weights 2 and 3
        // with sums 10 and 30 give 5 and 40, a mean of 8.
        for (const FView<double, 4>& s : sums) values.push_back(box_sum(s));
        // The limit is 27 pmax at half-width 1 and 125 pmax at 2, also when the box is cut off at
        // a side.
        const double side = 2.0 * di + 1;
        if (nn > side * side * side * pmax) {
          FmtItems items("LARGE N/CELL:", nn);
          for (int kz = z0; kz <= z1; ++kz)
            for (int ky = y0; ky <= y1; ++ky)
              for (int kx = x0; kx <= x1; ++kx) items.add(n(kx, ky, kz, ib));
          console::line(console::each_always, items);
        }
        return;
      }
      if (di + 1 > max_distance) {
        console::line(console::each_always, "ERROR: Tracer averaging distance", di + 1, " > number of points");
        console::line(console::each_always, "in cell:", ix, iy, iz, ib);
        console::flush(console::each_always);
        ORV_FAIL_PRINTED(local);
      }
    }
  });
  // nnc must be this process's own count, not the global sum, because cells holds local finds
  // only.
  if (static_cast<int>(cells.size()) != nnc) ORV_FAIL(local, "ERROR in counting non-zero cells");
  const std::size_t nv = sums.size();
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Filled& c = cells[k];
    n(c.ix, c.iy, c.iz, c.ib) = c.nn;
    // values holds nv numbers per cell in the order of cells: with nv = 3, cell k = 2 starts at
    // index 6.
    for (std::size_t v = 0; v < nv; ++v) sums[v](c.ix, c.iy, c.iz, c.ib) = values[k * nv + v];
  }
}

}  // namespace orv
