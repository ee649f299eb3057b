#include "tracers/merge_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"

namespace orv {
namespace {

constexpr double huge_distance = std::numeric_limits<double>::max();

// One group of a cell: list positions first..first+size-1 of `list` (the cell
// list or the supercell list), of which the first `own` are the cell's own.
struct Group {
  const celltracerinfo* list;
  int first;  // 1-based position of the group's first entry
  int size;   // G
  int own;    // the cell's own tracers of the group
};

struct CellGeometry {
  double radius;
  double r = 1, s = 1;  // radius of the centre level and sine of the colatitude (spherical)
  bool spherical = false;
};

double distance(const CellGeometry& cg, const double* a, const double* b) {
  const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  if (cg.spherical) {
    const double ex = dx * cg.r, ey = dy * cg.r * cg.s;
    return std::sqrt(ex * ex + ey * ey + dz * dz);
  }
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Merges within one group; returns the number of merges.
int merge_group(TracerStore& ts, int ib, const Group& grp, double target, const CellGeometry& cg) {
  const tracerstuff_t& tr = tracerstuff;
  const int nv = tr.ntracervar, mp = tr.masspos - 1, tp = tr.typepos - 1;
  const int G = grp.size;
  std::vector<double> w(static_cast<std::size_t>(G) * nv);
  std::vector<int> recno(static_cast<std::size_t>(G));
  auto entry = [&](int j) { return &w[static_cast<std::size_t>(j - 1) * nv]; };  // j = 1..G
  // The cell's own tracers first, then the others of the group, each in
  // the order of their content: which tracer absorbs which (and the first
  // of equally near candidates) is then the same on any layout.
  const std::vector<int> own = content_order(ts, *grp.list, grp.first, grp.own, ib);
  const std::vector<int> rest = content_order(ts, *grp.list, grp.first + grp.own, G - grp.own, ib);
  std::copy(own.begin(), own.end(), recno.begin());
  std::copy(rest.begin(), rest.end(), recno.begin() + grp.own);
  for (int j = 1; j <= G; ++j) std::copy(ts.record(recno[j - 1], ib), ts.record(recno[j - 1], ib) + nv, entry(j));
  auto overlap = [&](int j) { return control.yinyang ? std::lround(entry(j)[tr.overlappos - 1]) : 0L; };
  std::vector<double> dist(static_cast<std::size_t>(G));
  int merges = 0;
  for (int i = 1; i <= grp.own - 1; ++i) {
    double* ei = entry(i);
    double m = ei[mp];
    const long v = overlap(i);
    if (!(m != 0 && m < target)) continue;
    std::fill(dist.begin(), dist.end(), huge_distance);
    for (int j = i + 1; j <= G; ++j) dist[j - 1] = distance(cg, ei, entry(j));
    const int attempts = tr.tracers_merge_whole_cell ? G - i : std::min(G, i + 5) - i;
    for (int a = 0; a < attempts; ++a) {
      int k = 1;
      for (int j = 2; j <= G; ++j)
        if (dist[j - 1] < dist[k - 1]) k = j;
      if (dist[k - 1] > cg.radius) break;
      dist[k - 1] = huge_distance;
      double* ek = entry(k);
      const double mk = ek[mp];
      if (!(mk != 0 && m + mk < target && overlap(k) == v && std::abs(ei[tp] - ek[tp]) < 0.1)) continue;
      // The mass-weighted mean, formed as a step from ei towards ek, keeps
      // a slot the two share exactly: merging two molten tracers of pure
      // basalt melt (type 3) must not leave a trace of harzburgite melt,
      // whose presence or absence steers the next equilibration of the cell.
      const double sum = m + mk, w = mk / sum;
      for (int s = 0; s < nv; ++s) ei[s] += (ek[s] - ei[s]) * w;
      ei[mp] = (sum >= 0) ? sum : 0.0;  // negative or not a number gives 0
      ek[mp] = 0;
      if (control.yinyang) ei[tr.overlappos - 1] = static_cast<double>(v);
      check_tratype_range(ei[tp]);
      ++merges;
      m = sum;
    }
  }
  for (int j = 1; j <= G; ++j) std::copy(entry(j), entry(j) + nv, ts.record(recno[j - 1], ib));
  return merges;
}

}  // namespace

void merge_lowmass_tracers(TracerStore& ts) {
  const tracerstuff_t& tr = tracerstuff;
  const geominfo& g = grid.gl;
  console::line("  Checking for low mass tracers to merge");
  const bool super = tr.tracers_merge_supercells;
  link_tracers_to_cells(ts, super);
  // cells with too many solid / molten tracers, their tracers at the start,
  // solid / molten merges
  int stats[6] = {0, 0, 0, 0, 0, 0};
  const double ideal = tr.tracer_ideal_mass;
  const int mp = tr.masspos;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < g.nzpn; ++iz)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const celltracerinfo& cell = ts.celltra(ix, iy, iz, ib);
          const celltracerinfo& pool = super ? ts.supercelltra(ix, iy, iz, ib) : cell;
          const double M = cell.mass;
          const double ratio = std::ceil(M / ideal);
          const int n_ideal = ratio >= 1 ? static_cast<int>(std::min(ratio, 1e9)) : 1;
          const int threshold = static_cast<int>((3L * n_ideal) / 2);
          const int own_s = cell.nsolidbshz, own_m = cell.nmoltenbshz;
          if (threshold >= own_s && threshold >= own_m) continue;
          CellGeometry cg;
          double wx = grid.dx, wy = grid.dy;
          if (control.spherical) {
            cg.spherical = true;
            cg.r = g.rad(1, iz);
            cg.s = g.sinth(1, ix);
            wx *= cg.r;
            wy *= cg.r * cg.s;
          }
          cg.radius = 0.5 * std::min({wx, wy, grid.dzl(0, iz) + grid.dzl(1, iz)});
          auto own_mass = [&](int first, int n) {
            double s = 0;
            for (const int rec : content_order(ts, cell, first, n, ib)) s += ts.tra(mp, rec, ib);
            return s;
          };
          if (threshold < own_s) {
            ++stats[0];
            stats[2] += own_s;
            const double target = own_m > 0 ? ideal * own_mass(1, own_s) / M : ideal;
            stats[4] += merge_group(ts, ib, Group{&pool, 1, pool.nsolidbshz, own_s}, target, cg);
          }
          if (threshold < own_m) {
            ++stats[1];
            stats[3] += own_m;
            const double target = own_s > 0 ? ideal * own_mass(cell.nsolidbshz + 1, own_m) / M : ideal;
            stats[5] += merge_group(ts, ib, Group{&pool, pool.nsolidbshz + 1, pool.nmoltenbshz, own_m}, target, cg);
          }
        }
  gisum(stats, 6, g);
  if (stats[0] > 0)
    console::line("  Found", stats[0], " cells with too many solid tracers;  merged", stats[4],
                  "tracers of", stats[2]);
  if (stats[1] > 0)
    console::line("  Found", stats[1], " cells with too many molten tracers; merged", stats[5],
                  "tracers of", stats[3]);
  delete_0mass_tracers(ts);
}

}  // namespace orv
