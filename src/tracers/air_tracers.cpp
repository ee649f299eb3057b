#include "tracers/air_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/free_surface.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"

namespace orv {

namespace {

bool air_tracers_on() { return control.tracers && bcs.air_layer; }

// Free-surface height of every column of the finest grid, ghost columns
// included. Collective.
FArray<double, 3> surface_heights(FView<const double, 5> c) {
  const geominfo& g = grid.gl;
  FArray<double, 3> zfs(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  free_surface_topography(c, g, zfs.view());
  return zfs;
}

// The first air record of all processes in the order of the tracers'
// content, copied; empty when there is none. The same on every process and
// on any layout. Collective.
std::vector<double> air_template(const TracerStore& ts) {
  const geominfo& g = grid.gl;
  const int tp = tracerstuff.typepos, nv = tracerstuff.ntracervar;
  const double* best = nullptr;
  for (int b = 1; b <= g.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i)
      if (ts.tra(tp, i, b) == air_tracer_type && (!best || tracer_record_less(ts.record(i, b), best)))
        best = ts.record(i, b);
  // Every process's candidate (a flag and its record) in its own row; the
  // others' rows stay at the lowest real, so the maximum collects them.
  const int row = nv + 1;
  std::vector<double> all(static_cast<std::size_t>(g.nnodes) * row, -std::numeric_limits<double>::infinity());
  if (best) {
    all[static_cast<std::size_t>(g.me) * row] = 1;
    std::copy(best, best + nv, all.begin() + static_cast<std::ptrdiff_t>(g.me) * row + 1);
  }
  grhigh(all.data(), static_cast<int>(all.size()), g);
  const double* pick = nullptr;
  for (int p = 0; p < g.nnodes; ++p) {
    const double* r = &all[static_cast<std::size_t>(p) * row];
    if (r[0] == 1 && (!pick || tracer_record_less(r + 1, pick))) pick = r + 1;
  }
  if (!pick) return {};
  return std::vector<double>(pick, pick + nv);
}

}  // namespace

void free_surface_unmix(TracerStore& ts, FView<const double, 5> c) {
  if (!air_tracers_on()) return;
  const geominfo& g = grid.gl;
  const FArray<double, 3> zfs = surface_heights(c);
  const int tp = tracerstuff.typepos;
  int n[2] = {0, 0};  // air tracers below the surface, rock tracers above it
  for (int b = 1; b <= g.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      const double type = ts.tra(tp, i, b);
      if (type == deleted_tracer) continue;
      // Truncation towards zero, as the column of a tracer on the sub-block
      // is defined; a tracer on the far face takes the ghost column.
      const int ix = std::clamp(static_cast<int>((ts.tra(1, i, b) - g.x0) / g.dx), -1, g.nxpn);
      const int iy = std::clamp(static_cast<int>((ts.tra(2, i, b) - g.y0) / g.dy), -1, g.nypn);
      const double zs = zfs(ix, iy, b);
      double& z = ts.tra(3, i, b);
      if (type == air_tracer_type) {
        if (z < zs) {
          ++n[0];
          if (z < 0.999 * zs) z = 1.001 * zs;
        }
      } else if (z > zs) {
        ++n[1];
        if (z > 1.001 * zs) z = 0.999 * zs;
      }
    }
  gisum(n, 2, g);
  console::line(" #Air tracers below surface: ", n[0], "; #Rock tracers above surface: ", n[1]);
}

void air_ntracers_equalise(TracerStore& ts, FView<const double, 5> c, std::int64_t draw_step) {
  if (!air_tracers_on()) return;
  const geominfo& g = grid.gl;
  link_tracers_to_cells(ts, false);
  const FArray<double, 3> zfs = surface_heights(c);
  const int tp = tracerstuff.typepos;
  const double ideal = tracerstuff.tracer_ideal_mass;
  // The air tracers that a cell gains copy the template; they and the
  // ones a cell loses are drawn from the air stream keyed by the step, the
  // cell and the draw's number, among the cell's tracers in the order of
  // their content: the same on any layout.
  const std::vector<double> templ = air_template(ts);
  int counts[2] = {0, 0};  // cells with too many, with too few air tracers

  for (int b = 1; b <= g.nbpn; ++b)
    for (int iz = 0; iz < g.nzpn; ++iz) {
      const double z_bot = g.z(0, iz), z_top = g.z(0, iz + 1);
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double z_surf = zfs(ix, iy, b);
          if (z_surf >= z_top) continue;  // entirely below the surface
          const celltracerinfo& cell = ts.celltra(ix, iy, iz, b);
          int n_air = 0, n_air_present = 0;
          for (int k = 1; k <= cell.n; ++k)
            if (ts.tra(tp, cell.tranum(k), b) == air_tracer_type) ++n_air_present;
          double air_fraction = 1;
          if (c(ix, iy, iz, b, comppars.c_air) == 1.0) {
            n_air = cell.n;
          } else {
            air_fraction = std::min(1.0, (z_top - z_surf) / (z_top - z_bot));
            n_air = n_air_present;
          }
          double ideal_count = g.dvol(ix, iy, iz) * refstat.density0 / ideal;
          if (!(ideal_count >= 5)) ideal_count = 5;  // not a number counts as below 5
          const double target = ideal_count * air_fraction;

          if (n_air > 1.5 * target) {
            ++counts[0];
            // A cell counted as all air may list rock tracers too: never
            // delete more air tracers than it holds.
            const int want = std::min(n_air - static_cast<int>(target), n_air_present);
            const long limit = 1000L * cell.n + 1000;
            const std::vector<int> order = content_order(ts, cell, 1, cell.n, b);
            long draws = 0;
            for (int done = 0; done < want;) {
              ORV_CHECK(++draws <= limit,
                        "no air tracer found to delete after " + std::to_string(limit) + " draws");
              const double u = keyed_randrange(1.0, cell.n, noise_stream::air,
                                               {draw_step, b + g.ib0, iz + g.iz0, iy + g.iy0, ix + g.ix0, draws, 0});
              const int k = static_cast<int>(std::lround(u));
              double& type = ts.tra(tp, order[static_cast<std::size_t>(k - 1)], b);
              if (type == air_tracer_type) {
                type = deleted_tracer;
                ++done;
              }
            }
          } else if (n_air < std::ceil(0.5 * target)) {
            ++counts[1];
            if (templ.empty()) ORV_FAIL(local, "ERROR: no air tracer in cell");
            std::vector<double> rec = templ;
            const int add = static_cast<int>(std::lround(target)) - n_air;
            for (int a = 0; a < add; ++a) {
              auto draw = [&](double lo, double hi, int c) {
                return keyed_randrange(lo, hi, noise_stream::air,
                                       {draw_step, b + g.ib0, iz + g.iz0, iy + g.iy0, ix + g.ix0, a, c});
              };
              if (!control.twod_yz) rec[0] = (ix + g.ix0 + draw(0.0, 1.0, 1)) * g.dx;
              if (!control.twod_xz) rec[1] = (iy + g.iy0 + draw(0.0, 1.0, 2)) * g.dy;
              rec[2] = draw(std::max(z_surf, z_bot), z_top, 3);
              if (control.yinyang)
                rec[tracerstuff.overlappos - 1] = yinyang_overlap_flag(b + g.ib0, rec[0], rec[1]);
              add_oldtracer(ts, rec.data(), b + g.ib0);
            }
          }
        }
    }

  gisum(counts, 2, g);
  if (counts[0] + counts[1] > 0)
    console::line(" Air #tracers/cell: deleted tracers in", counts[0], " cells; added tracers in", counts[1], " cells");
  if (counts[0] > 0) consolidate_tracers(ts);
}

}  // namespace orv
