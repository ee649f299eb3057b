#include "tracers/tracer_cells.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

int local_x(double x) { return global_tracer_cell(x, grid.dx, grid.nxtot, grid.domain_width(1)) - grid.gl.ix0; }
int local_y(double y) { return global_tracer_cell(y, grid.dy, grid.nytot, grid.domain_width(2)) - grid.gl.iy0; }

int local_layer(double z) { return tracer_layer(z, grid.gl.nzpn); }

}  // namespace

TracerCell tracer_cell(const double* r) {
  const geominfo& g = grid.gl;
  return {std::clamp(local_x(r[0]), -1, g.nxpn), std::clamp(local_y(r[1]), -1, g.nypn), local_layer(r[2])};
}

TracerCell tracer_cell_interior(const double* r) {
  const geominfo& g = grid.gl;
  return {std::clamp(local_x(r[0]), 0, g.nxpn - 1), std::clamp(local_y(r[1]), 0, g.nypn - 1), local_layer(r[2])};
}

LinearStencil linear_stencil(const double* r) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  LinearStencil s;
  const double xi = r[0] / grid.dx - g.ix0, yi = r[1] / grid.dy - g.iy0;
  // Index pairs limited far outside any table, so that a tracer far from
  // its sub-block still gives integers; the owned-range test below then
  // collapses them onto its own cell.
  auto lower_centre = [](double v) { return static_cast<int>(std::clamp(std::floor(v + 0.5), -1e6, 1e6)) - 1; };
  s.jx0 = lower_centre(xi);
  s.jx1 = s.jx0 + 1;
  s.xint = xi - (s.jx0 + 0.5);
  s.jy0 = lower_centre(yi);
  s.jy1 = s.jy0 + 1;
  s.yint = yi - (s.jy0 + 0.5);
  const int k = justbelow(r[2], nz + 1, &grid.zl(1, -1), 2);
  s.jz0 = k - 1;
  s.jz1 = k;
  s.zint = (r[2] - grid.zl(1, s.jz0)) / (grid.zl(1, s.jz0 + 1) - grid.zl(1, s.jz0));

  // The owned-range tables run over -1..n; indices beyond them are outside
  // every owned range.
  auto in_rows = [&](int j) { return j >= -1 && j <= ny; };
  auto in_cols = [&](int j) { return j >= -1 && j <= nx; };
  bool collapse = !in_rows(s.jy0) || !in_rows(s.jy1) || !in_cols(s.jx0) || !in_cols(s.jx1);
  if (!collapse && control.yinyang)
    collapse = s.jx0 < std::max(g.yy_ixmin(s.jy0), g.yy_ixmin(s.jy1)) ||
               s.jx1 > std::min(g.yy_ixmax(s.jy0), g.yy_ixmax(s.jy1)) ||
               s.jy0 < std::max(g.yy_iymin(s.jx0), g.yy_iymin(s.jx1)) ||
               s.jy1 > std::min(g.yy_iymax(s.jx0), g.yy_iymax(s.jx1));
  else if (!collapse)
    // Only the sides of the domain stop a pair; across a process boundary
    // the weights go to the ghost cells, which the deposit hands on.
    collapse = (s.jx0 < 0 && g.xmside) || (s.jx1 > nx - 1 && g.xpside) || (s.jy0 < 0 && g.ymside) ||
               (s.jy1 > ny - 1 && g.ypside);
  if (collapse) {
    const TracerCell own = tracer_cell(r);
    s.jx0 = s.jx1 = own.ix;
    s.jy0 = s.jy1 = own.iy;
  }
  s.jz0 = std::max(s.jz0, g.bot ? 0 : -1);
  s.jz1 = std::min(s.jz1, g.top ? nz - 1 : nz);
  s.plausible = s.xint >= -1e-5 && s.xint <= 1.00001 && s.yint >= -1e-5 && s.yint <= 1.00001 && s.zint >= 0 &&
                s.zint <= 1;
  return s;
}

void report_implausible_stencil(const char* who, int i, const double* r, const LinearStencil& s) {
  console::line(console::each_always, std::string(who) + " interp error, tracer:", i);
  console::line(console::each_always, "    tracer position =", r[0], r[1], r[2]);
  console::line(console::each_always, "    jx0,jx1,jy0,jy1,jz0,jz1", s.jx0, s.jx1, s.jy0, s.jy1, s.jz0, s.jz1);
  console::line(console::each_always, "    xint,yint,zint:", s.xint, s.yint, s.zint);
}

}  // namespace orv
