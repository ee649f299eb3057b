#include "tracers/erupt_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/cell_random.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/cell_lists.hpp"
#include "tracers/intrude_tracers.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_exchange.hpp"

namespace orv {
namespace {

// Tags of the gathering: count and records from a lower process its rank +
// 199; the top process's go-ahead its rank + 10199.
constexpr int tag_gather = 199, tag_go_ahead = 10199;

bool erupting(double t) { return t >= 4 && t <= 5; }

// Moves records of local block ib of every lower process of a column to
// the top process of that column: on a lower process the records `found`
// (record numbers), chosen by the caller.
void gather_to_top(TracerStore& ts, int ib, const std::vector<int>& found) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  const int nv = tr.ntracervar;
  if (!g.top) {
    int n = static_cast<int>(found.size());
    const int dest = g.nodeno(g.myxc, g.myyc, g.nnz - 1, g.mybc);
    csend(g.me + tag_gather, &n, sizeof(int), dest, g);
    if (n == 0) return;
    std::vector<double> buf(static_cast<std::size_t>(n) * nv);
    for (int k = 0; k < n; ++k) {
      double* r = ts.record(found[k], ib);
      std::copy(r, r + nv, buf.begin() + static_cast<std::ptrdiff_t>(k) * nv);
      r[tr.typepos - 1] = deleted_tracer;
    }
    int go = 0;
    ORV_CHECK(crecv(dest + tag_go_ahead, &go, sizeof(int), g) == static_cast<int>(sizeof(int)), "erupt_tracers",
              "short go-ahead message");
    csend(g.me + tag_gather, buf.data(), static_cast<int>(sizeof(double)) * n * nv, dest, g);
    return;
  }
  if (g.nnz <= 1) return;
  for (int j = 0; j <= g.nnz - 2; ++j) {
    const int from = g.nodeno(g.myxc, g.myyc, j, g.mybc);
    int count = 0;
    ORV_CHECK(crecv(from + tag_gather, &count, sizeof(int), g) == static_cast<int>(sizeof(int)), "erupt_tracers",
              "short count message");
    ORV_CHECK(count >= 0, "erupt_tracers", "negative tracer count received");
    if (count == 0) continue;
    // Room is made before anything is received.
    reserve_tracer_records(ts, ib, count);
    double* into = ts.record(ts.ntrl(ib) + 1, ib);
    const int bytes = static_cast<int>(sizeof(double)) * count * nv;
    const int req = irecv(from + tag_gather, into, bytes, g);
    int go = 0;
    csend(g.me + tag_go_ahead, &go, sizeof(int), from, g);
    ORV_CHECK(msgwait(req) == bytes, "erupt_tracers", "tracer records message of the wrong length");
    ts.ntrl(ib) += count;
  }
}

// The erupting tracers of local block ib.
std::vector<int> erupting_records(const TracerStore& ts, int ib) {
  std::vector<int> found;
  for (int i = 1; i <= ts.ntrl(ib); ++i)
    if (erupting(ts.tra(tracerstuff.typepos, i, ib))) found.push_back(i);
  return found;
}

// The light crustal tracers of local block ib that erupted mass may top up
// (solid, below the ideal mass, above the base of their column's crust),
// in the cells the crust reaches into. The cell lists must be current.
std::vector<int> light_crust_records(const TracerStore& ts, int ib, const FView<const double, 3>& dcrust) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  const double depth = grid.domain_depth;
  std::vector<int> found;
  for (int iz = 0; iz < g.nzpn; ++iz)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) {
        const double dc = dcrust(ix, iy, ib);
        if (!(dc > depth - grid.zl(0, iz + 1))) continue;
        const celltracerinfo& c = ts.celltra(ix, iy, iz, ib);
        for (int p = 1; p <= c.nsolidbshz; ++p) {
          const int i = c.list[static_cast<std::size_t>(p - 1)];
          const double* r = ts.record(i, ib);
          if (depth - r[2] < dc && r[tr.masspos - 1] < tr.tracer_ideal_mass) found.push_back(i);
        }
      }
  return found;
}

}  // namespace

void gather_erupting_tracers(TracerStore& ts) {
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    gather_to_top(ts, ib, grid.gl.top ? std::vector<int>{} : erupting_records(ts, ib));
}

void erupt_tracers(TracerStore& ts, const FView<const double, 3>& dmin, const FView<const double, 3>& dmax,
                   const FView<const double, 3>& dcrust, int nx, int ny, int nz, int nb, std::int64_t draw_step,
                   double topt_val) {
  if (!meltstuff.eruption) return;
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  for (const auto* v : {&dmin, &dmax, &dcrust}) check_layout(*v, layer_layout(g), "erupt_tracers");
  const int nv = tr.ntracervar;
  const double depth = grid.domain_depth, ideal = tr.tracer_ideal_mass;
  // Erupted tracers that carry temperature take the top wall temperature in force.
  const double topt = tr.tracers_temperature ? topt_val : 0.0;
  gather_erupting_tracers(ts);

  link_tracers_to_cells(ts, false);
  // The crust of a column may reach below the top process's layers: the
  // light crustal tracers there come up to the top process too, so that
  // the top-up walks the whole crust, as on one process. They keep their
  // positions and go home with the vertical delivery at the end.
  std::vector<int> n_own(static_cast<std::size_t>(nb) + 1, 0);
  int lent = 0;
  for (int ib = 1; ib <= nb; ++ib) {
    n_own[static_cast<std::size_t>(ib)] = ts.ntrl(ib);
    if (tr.merge_erupting_tracers && g.nnz > 1) {
      const std::vector<int> up = g.top ? std::vector<int>{} : light_crust_records(ts, ib, dcrust);
      lent += static_cast<int>(up.size());
      gather_to_top(ts, ib, up);
    }
  }
  int stats[3] = {0, 0, 0};  // erupted, new, topped up
  std::vector<double> rec(static_cast<std::size_t>(nv)), a(static_cast<std::size_t>(nv));
  for (int ib = 1; ib <= nb; ++ib) {
    // The gathered crust below this process by column and global level,
    // each level in the order of the tracers' content.
    std::vector<std::vector<std::vector<int>>> below(static_cast<std::size_t>(nx) * ny);
    for (int i = n_own[static_cast<std::size_t>(ib)] + 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      // The cell the tracer's own process listed it in.
      const TracerCell k = tracer_cell_interior(r);
      const int ix = k.ix, iy = k.iy;
      const int level = justbelow(r[2], grid.nztot, &grid.zg(0, 0), 2);
      if (level >= g.iz0) continue;
      auto& col = below[static_cast<std::size_t>(iy) * nx + ix];
      if (col.size() < static_cast<std::size_t>(g.iz0)) col.resize(static_cast<std::size_t>(g.iz0));
      col[static_cast<std::size_t>(level)].push_back(i);
    }
    for (auto& col : below)
      for (auto& lev : col)
        std::sort(lev.begin(), lev.end(),
                  [&](int p, int q) { return tracer_record_less(ts.record(p, ib), ts.record(q, ib)); });
    // The erupting tracers in the order of their content, whichever process
    // gathered them in whatever order: the top-up and the new tracers of a
    // column then follow the same sequence on any layout. The new tracers'
    // positions come from the eruption stream keyed by the step, the column
    // and their number in it.
    const int n0 = ts.ntrl(ib);
    std::vector<int> order;
    for (int i = 1; i <= n0; ++i)
      if (erupting(ts.tra(tr.typepos, i, ib))) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](int p, int q) { return tracer_record_less(ts.record(p, ib), ts.record(q, ib)); });
    std::vector<int> made(static_cast<std::size_t>(nx) * ny, 0);
    for (const int i : order) {
      double* r = ts.record(i, ib);
      const double t = r[tr.typepos - 1];
      const int ix = std::clamp(floor_cell(r[0], grid.dx) - g.ix0, 0, nx - 1);
      const int iy = std::clamp(floor_cell(r[1], grid.dy) - g.iy0, 0, ny - 1);
      r[tr.typepos - 1] = std::isnan(t) ? 1.0 : std::clamp(t - 4, 0.0, 1.0);
      if (tr.tracers_temperature) r[tr.temppos - 1] = topt;
      double G = r[tr.masspos - 1];
      const double dc = dcrust(ix, iy, ib);

      // Top up light crustal tracers, from the top level of the column down
      // while the crust reaches into the level; the solid tracers of a level
      // in the order of their content. Levels are counted over the whole
      // column: this process's from its cell lists, those below from the
      // gathered crust.
      if (tr.merge_erupting_tracers && G > 0 && dc > depth - grid.zl(0, nz)) {
        const auto& col = below[static_cast<std::size_t>(iy) * nx + ix];
        auto solid_of = [&](int level) -> std::vector<int> {
          if (level >= g.iz0) {
            const celltracerinfo& c = ts.celltra(ix, iy, level - g.iz0, ib);
            return content_order(ts, c, 1, c.nsolidbshz, ib);
          }
          if (level < 0 || static_cast<std::size_t>(level) >= col.size()) return {};
          return col[static_cast<std::size_t>(level)];
        };
        int level = g.iz0 + nz - 1, p = 1;
        std::vector<int> solid = solid_of(level);
        for (;;) {
          if (p > static_cast<int>(solid.size())) break;
          double* nr = ts.record(solid[static_cast<std::size_t>(p - 1)], ib);
          const double mn = nr[tr.masspos - 1];
          // Mass moves only between tracers of one holder: a Yin-Yang copy
          // is dropped at the next exchange, its tracer is not.
          const bool same_holder = !control.yinyang || nr[tr.overlappos - 1] == r[tr.overlappos - 1];
          if (depth - nr[2] < dc && mn < ideal && same_holder) {
            const double sum = mn + G;
            const double q = std::isnan(sum) ? ideal : std::min(sum, ideal);
            const double add = q - mn;
            // The mass-weighted mean as a step from the topped-up tracer
            // towards the erupted one: a slot both share stays exact.
            const double w = add / q;
            for (int s = 0; s < nv; ++s) a[s] = nr[s] + (r[s] - nr[s]) * w;
            double& at = a[tr.typepos - 1];
            at = (at >= 0) ? std::min(at, 1.0) : 0.0;  // negative or not a number gives 0
            std::copy(a.begin() + 3, a.end(), nr + 3);
            nr[tr.masspos - 1] = q;
            G -= add;
            if (!(G > 0)) G = 0;
            ++stats[2];
          }
          ++p;
          if (p > static_cast<int>(solid.size())) {
            --level;
            p = 1;
            solid = solid_of(level);
          }
          if (G <= 0) break;
          if (dc <= depth - grid.zg(0, level + 1) || level < 0) break;
        }
      }

      // A remainder below the mass at which tracers are deleted as
      // ultra-light makes no tracer: after a top-up it is the rounding of
      // the sums above, whose last bits (and so whether a tracer is made,
      // which shifts the draws of the column's next tracers) depend on the
      // layout, and such a tracer would be deleted with its mass anyway.
      if (G < ultra_low_mass * ideal) G = 0;
      // The rest becomes new crustal tracers of the ideal mass, the last one
      // taking the remainder, at random in the column's cell and the erupted
      // layer.
      if (G > 0) {
        const double kd = std::ceil(G / ideal);
        ORV_CHECK(kd < 1e9, "erupting tracer mass out of range");
        const int k = static_cast<int>(kd);
        stats[1] += k;
        std::copy(r, r + nv, rec.begin());
        int& count = made[static_cast<std::size_t>(iy) * nx + ix];
        for (int n = 0; n < k; ++n) {
          const double mass = std::isnan(G) ? ideal : std::min(G, ideal);
          auto draw = [&](double lo, double hi, int c) {
            return keyed_randrange(lo, hi, noise_stream::eruption,
                                   {draw_step, g.ib0 + ib, g.iy0 + iy, g.ix0 + ix, count, c});
          };
          rec[tr.masspos - 1] = mass;
          rec[0] = (g.ix0 + ix + draw(0, 1, 0)) * grid.dx;
          rec[1] = (g.iy0 + iy + draw(0, 1, 1)) * grid.dy;
          rec[2] = depth - draw(dmin(ix, iy, ib), dmax(ix, iy, ib), 2);
          ++count;
          // On the Yin-Yang shell the new tracer is a copy when the erupting
          // one is (flag "Overlap" taken over): the other block erupts it.
          append_tracer_record(ts, rec.data(), ib);
          G -= mass;
        }
      }
      ts.tra(tr.typepos, i, ib) = deleted_tracer;
      ++stats[0];
    }
  }
  gisum(stats, 3, g);
  consolidate_tracers(ts);
  // The gathered crust goes home, one process down per exchange.
  if (tr.merge_erupting_tracers && g.nnz > 1) {
    gisum(&lent, 1, g);
    if (lent > 0)
      for (int k = 1; k < g.nnz; ++k) vertical_exchange_tracers(ts);
  }
  deliver_vertical_strays(ts);
  console::form("(a,i6,a,i6,a,i6,a)", "   Erupted ", stats[0], " tracers, merging with ", stats[2],
                " existing tracers and creating", stats[1], " new crustal tracers");
}

void erupt_intrude_tracers(TracerStore& ts, const FView<const double, 3>& dmin, const FView<const double, 3>& dmax,
                           const FView<const double, 3>& dcrust, const FView<const double, 3>& zlo,
                           const FView<const double, 3>& zhi, const FView<const double, 4>& uz, int nx, int ny,
                           int nz, int nb, std::int64_t draw_step, double topt) {
  if (meltstuff.intrusion) intrude_tracers(ts, zlo, zhi, uz, nx, ny, nz, nb, draw_step);
  if (meltstuff.eruption) erupt_tracers(ts, dmin, dmax, dcrust, nx, ny, nz, nb, draw_step, topt);
  check_int_tracers(ts);
  check_tracers(ts);
}

void tracer_melttime(TracerStore& ts, int i, int ib, double time) {
  const tracerstuff_t& tr = tracerstuff;
  if (!tr.tracers_timemelt) return;
  ts.tra(tr.nmeltpos, i, ib) += 1;
  ts.tra(tr.timepos, i, ib) = time;
}

}  // namespace orv
