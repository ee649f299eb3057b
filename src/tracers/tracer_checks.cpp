/*
 * Repairs tracer positions in place and sorts tracers into classes by their type value. Both
 * position checks walk the local blocks of the store record by record, with r[0], r[1] and r[2] as
 * x, y and z, and overwrite an offending coordinate with the boundary value. The census maps each
 * type value to a class index, counts locally, sums over the processes and prints the classes that
 * occur. Label table, class function and count array share one index order, with the last index
 * kept for unknown types.
 */
#include "tracers/tracer_checks.hpp"

#include <algorithm>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

void warn(const char* text, int i, const double* r) { console::line(console::each_always, text, i, r[0], r[1], r[2]); }

void warn_bound(const char* text, int i, double v, const char* sign, double bound) {
  console::line(console::each_always, text, i, v, sign, bound);
}

// Indexed by the result of tracer_type_class, so a new class needs its label at the same position
// here, and UNKNOWN has to stay last because the census tests for ntracer_classes - 1.
const char* const class_labels[ntracer_classes] = {
    "     solid hz-bs:", "    molten hz-bs:", "  erupting hz-bs:", " intruding hz-bs:", "          air:",
    "   primordial:",    "  cont. crust:",    "  solid metal:",     " molten metal:",     " arch. craton:",
    "protero. belt:",    "phanero. belt:",    "        BLANK:",     "      UNKNOWN:"};

}  // namespace

// On the Yin-Yang grid the allowed x range depends on the row and the allowed y range on the
// column, so the tests compare cell indices with tables. On other grids plain coordinates suffice,
// and a side is tested only where this process touches it.
void check_tracers(TracerStore& ts) {
  const geominfo& g = grid.gl;
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2), d = grid.domain_depth;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      if (control.yinyang) {
        // Indices outside the row and column tables are clamped to their ends.
        const int ix = std::clamp(floor_cell(r[0], grid.dx), -1, grid.nxtot);
        const int iy = std::clamp(floor_cell(r[1], grid.dy), -1, grid.nytot);
        // Both indices were taken before any correction, so the four tests judge the position the
        // tracer arrived with.
        if (ix < g.yy_ixgmin(iy)) {
          warn("WARNING: tracer x<0", i, r);
          r[0] = 0;
        }
        if (ix > g.yy_ixgmax(iy)) {
          warn("WARNING: tracer x>ax", i, r);
          r[0] = w1;
        }
        if (iy < g.yy_iygmin(ix)) {
          warn("WARNING: tracer y<0", i, r);
          r[1] = 0;
        }
        if (iy > g.yy_iygmax(ix)) {
          warn("WARNING: tracer y>ay", i, r);
          r[1] = w2;
        }
      } else {
        if (g.xmside && r[0] < 0) {
          warn("WARNING: tracer x<0", i, r);
          r[0] = 0;
        }
        if (g.ymside && r[1] < 0) {
          warn("WARNING: tracer y<0", i, r);
          r[1] = 0;
        }
        if (g.xpside && r[0] > w1) {
          warn("WARNING: tracer x>ax", i, r);
          r[0] = w1;
        }
        if (g.ypside && r[1] > w2) {
          warn("WARNING: tracer y>ay", i, r);
          r[1] = w2;
        }
      }
      if (g.bot && r[2] < 0) {
        warn("WARNING: tracer z<0", i, r);
        r[2] = 0;
      }
      if (g.top && r[2] > d) {
        // An excess of up to one part in a million is treated as rounding and is reset without a
        // warning: with d = 1, a height of 1.0000005 is corrected silently and 1.00001 is
        // reported.
        if (r[2] / d > 1.000001) warn("WARNING: tracer z>D", i, r);
        r[2] = d;
      }
    }
}

void check_int_tracers(TracerStore& ts) {
  const geominfo& g = grid.gl;
  // The tolerance is one absolute length, scaled by the depth and used for x, y and z alike. A
  // tracer outside by less than e keeps its position.
  const double e = 1e-6 * grid.domain_depth;
  const double x0 = g.x0, y0 = g.y0, z0 = grid.zl(0, 0);
  // ix0 and iy0 offset the local cell counts to global ones: 16 local cells after an offset of 16
  // with dx = 0.01 end at x = 0.32. The z limits come from the zl table instead of a product.
  const double xmax = (g.nxpn + g.ix0) * grid.dx, ymax = (g.nypn + g.iy0) * grid.dy, zmax = grid.zl(0, g.nzpn);
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      if (r[0] + e < x0) {
        warn_bound("WARNING: tracer x<x0", i, r[0], "<", x0);
        r[0] = x0;
      }
      if (r[1] + e < y0) {
        warn_bound("WARNING: tracer y<y0", i, r[1], "<", y0);
        r[1] = y0;
      }
      if (r[2] + e < z0) {
        warn_bound("WARNING: tracer z<z0", i, r[2], "<", z0);
        r[2] = z0;
      }
      if (r[0] - e > xmax) {
        warn_bound("WARNING: tracer x>xmax", i, r[0], ">", xmax);
        r[0] = xmax;
      }
      if (r[1] - e > ymax) {
        warn_bound("WARNING: tracer y>ymax", i, r[1], ">", ymax);
        r[1] = ymax;
      }
      if (r[2] - e > zmax) {
        warn_bound("WARNING: tracer z>zmax", i, r[2], ">", zmax);
        r[2] = zmax;
      }
    }
}

double tracer_census_weight(const double* r, int ibl) {
  static_cast<void>(ibl);
  if (!control.yinyang) return 1.0;
  return r[tracerstuff.overlappos - 1] == 1.0 ? 0.0 : 1.0;
}

// Ranges are tried first, then the exact values in table order: 2.4 gives class 1, 16 is entry 3
// and gives class 7. Values in the gaps, such as 1.5, fall through to 13.
int tracer_type_class(double t) {
  if (t >= 0 && t <= 1) return 0;
  if (t >= 2 && t <= 3) return 1;
  if (t >= 4 && t <= 5) return 2;
  if (t >= 9 && t <= 10) return 3;
  static constexpr double single[] = {6, 7, 8, 16, 17, 13, 14, 15, deleted_tracer};
  for (int k = 0; k < 9; ++k)
    if (t == single[k]) return 4 + k;
  return 13;
}

std::array<int, ntracer_classes> count_tracer_types(const TracerStore& ts) {
  std::array<int, ntracer_classes> n{};
  const tracerstuff_t& t = tracerstuff;
  if (!t.tracers_everywhere) return n;
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double ty = ts.tra(t.typepos, i, ib);
      const int c = tracer_type_class(ty);
      ++n[c];
      // The whole record of an unknown tracer is printed on the process that holds it, while the
      // counting goes on, so one run reports every such tracer.
      if (c == ntracer_classes - 1) {
        console::line(console::each_always, "ERROR: unknown tracer type", ty);
        FmtItems items;
        items.add(i).add(ib);
        for (int k = 1; k <= t.ntracervar; ++k) items.add(ts.tra(k, i, ib));
        console::text(console::each_always, free_line_items(items.items()));
      }
    }
  gisum(n.data(), ntracer_classes, grid.gl);
  console::line(console::always, "#TRACERS OF DIFFERENT TYPES:");
  for (int c = 0; c < ntracer_classes; ++c)
    if (n[c] > 0) console::line(console::always, class_labels[c], n[c]);
  console::flush(console::always);
  // The test uses the summed counts and comes after the flush, so the processes agree on stopping
  // and the census is already out.
  if (n[ntracer_classes - 1] > 0) ORV_FAIL(collective, "");
  return n;
}

}  // namespace orv
