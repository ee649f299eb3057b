#include "tracers/cell_lists.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

void allocate_lists(FArray<celltracerinfo, 4>& a) {
  const geominfo& g = grid.gl;
  if (a.allocated()) return;
  const AllocScope scope("the per-cell tracer lists");
  a.allocate(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
}

int total(const celltracerinfo& c) { return c.nsolidbshz + c.nmoltenbshz + c.nother; }

// Type code of record `rec`; a store without types (tracers only in a
// layer, tracers_everywhere off) has none, and its tracers count as other.
double type_code(const TracerStore& ts, int rec, int ib) {
  return tracerstuff.tracers_everywhere ? ts.tra(tracerstuff.typepos, rec, ib) : -1.0;
}

// Key of the IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < NaN.
std::uint64_t order_key(double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, sizeof u);
  return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

// The same for the value rounded to single precision.
std::uint32_t order_key32(double v) {
  const float f = static_cast<float>(v);
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return (u >> 31) != 0 ? ~u : u | (std::uint32_t{1} << 31);
}

// Puts the solid tracers first (in record order, the others keeping their
// order), then brings the molten tracers forward by exchanges.
void order_groups(const TracerStore& ts, int ib, celltracerinfo& cell) {
  auto type = [&](int rec) { return type_code(ts, rec, ib); };
  std::stable_partition(cell.list.begin(), cell.list.end(), [&](int rec) { return tracer_group(type(rec)) == 0; });
  const int ns = cell.nsolidbshz, nm = cell.nmoltenbshz, n = cell.n;
  for (int p = ns + 1; p <= ns + nm; ++p) {
    int q = p;
    while (q <= n && tracer_group(type(cell.tranum(q))) != 1) ++q;
    if (q <= n && q != p) std::swap(cell.list[p - 1], cell.list[q - 1]);
  }
}

void build_cells(TracerStore& ts, std::array<int, 4>& lo, std::array<int, 4>& hi) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, mp = tracerstuff.masspos;
  FArray<celltracerinfo, 4>& ct = ts.celltra;
  for (celltracerinfo* c = ct.begin(); c != ct.end(); ++c) {
    c->nsolidbshz = c->nmoltenbshz = c->nother = 0;
    c->mass = 0;
  }
  for (int ib = 1; ib <= g.nbpn; ++ib) {
    // Count pass.
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      const TracerCell k = tracer_cell_interior(r);
      celltracerinfo& c = ct(k.ix, k.iy, k.iz, ib);
      // Without a mass slot every tracer has the ideal mass.
      c.mass += mp > 0 ? r[mp - 1] : tracerstuff.tracer_ideal_mass;
      const int grp = tracer_group(type_code(ts, i, ib));
      (grp == 0 ? c.nsolidbshz : grp == 1 ? c.nmoltenbshz : c.nother) += 1;
    }
    // Lists of the counted sizes; the range of the counts over the cells.
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) {
          celltracerinfo& c = ct(ix, iy, iz, ib);
          c.n = 0;
          const bool interior = ix >= 0 && ix < nx && iy >= 0 && iy < ny && iz >= 0 && iz < nz;
          if (!interior) {
            c.list.clear();
            continue;
          }
          c.list.assign(static_cast<std::size_t>(total(c)), 0);
          const int v[4] = {c.nsolidbshz, c.nmoltenbshz, c.nother, total(c)};
          for (int q = 0; q < 4; ++q) {
            lo[q] = std::min(lo[q], v[q]);
            hi[q] = std::max(hi[q], v[q]);
          }
        }
    // Fill pass: each list in increasing record order.
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const TracerCell k = tracer_cell_interior(ts.record(i, ib));
      celltracerinfo& c = ct(k.ix, k.iy, k.iz, ib);
      if (++c.n > total(c)) {
        console::line(console::each_always, "Link_tracers_to_cells: Inconsistent tracers / cell");
        console::line(console::each_always, "cell:", k.ix, k.iy, k.iz, ib);
        console::line(console::each_always, "n=", c.n);
        console::line(console::each_always, "expected n=", total(c));
        console::flush(console::each_always);
        ORV_FAIL_PRINTED(local);
      }
      c.list[static_cast<std::size_t>(c.n - 1)] = i;
    }
    // The cell's mass is summed in the order of the tracers' content, so
    // that it is the same to the last bit on any layout.
    std::vector<int> sorted;
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          celltracerinfo& c = ct(ix, iy, iz, ib);
          order_groups(ts, ib, c);
          if (mp > 0 && c.n > 1) {
            sorted = content_order(ts, c, 1, c.n, ib);
            c.mass = 0;
            for (const int rec : sorted) c.mass += ts.tra(mp, rec, ib);
          }
        }
  }
}

bool inside_box(const double* r, int ix, int iy, int iz) {
  const geominfo& g = grid.gl;
  return r[0] > g.x0 + (ix - 0.5) * g.dx && r[0] < g.x0 + (ix + 1.5) * g.dx && r[1] > g.y0 + (iy - 0.5) * g.dy &&
         r[1] < g.y0 + (iy + 1.5) * g.dy && r[2] > grid.zl(1, iz - 1) && r[2] < grid.zl(1, iz + 1);
}

// Group of position p in a cell's list.
int group_at(const celltracerinfo& c, int p) {
  if (p <= c.nsolidbshz) return 0;
  if (p <= c.nsolidbshz + c.nmoltenbshz) return 1;
  return 2;
}

void build_supercells(TracerStore& ts) {
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<celltracerinfo, 4>& sc = ts.supercelltra;
  const FArray<celltracerinfo, 4>& ct = ts.celltra;
  for (std::size_t k = 0; k < sc.size(); ++k) {
    celltracerinfo& s = sc.flat(k);
    s.nsolidbshz = s.nmoltenbshz = s.nother = s.n = 0;
    s.mass = ct.flat(k).mass;
  }
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          // Neighbourhood: this sub-block's cells around c, z outermost.
          auto each_neighbour = [&](auto&& f) {
            for (int kz = std::max(iz - 1, 0); kz <= std::min(iz + 1, nz - 1); ++kz)
              for (int ky = std::max(iy - 1, 0); ky <= std::min(iy + 1, ny - 1); ++ky)
                for (int kx = std::max(ix - 1, 0); kx <= std::min(ix + 1, nx - 1); ++kx)
                  f(ct(kx, ky, kz, ib), kx == ix && ky == iy && kz == iz);
          };
          int want[3] = {0, 0, 0};
          each_neighbour([&](const celltracerinfo& c, bool) {
            for (int p = 1; p <= c.n; ++p)
              if (inside_box(ts.record(c.tranum(p), ib), ix, iy, iz)) ++want[group_at(c, p)];
          });
          celltracerinfo& s = sc(ix, iy, iz, ib);
          s.nsolidbshz = want[0];
          s.nmoltenbshz = want[1];
          s.nother = want[2];
          s.n = want[0] + want[1] + want[2];
          s.list.assign(static_cast<std::size_t>(s.n), 0);
          const int start[3] = {0, want[0], want[0] + want[1]};
          int filled[3] = {0, 0, 0};
          auto put = [&](int grp, int rec) {
            // A group that would overflow is counted but not stored; the
            // check below then stops the run.
            if (filled[grp] < want[grp]) s.list[static_cast<std::size_t>(start[grp] + filled[grp])] = rec;
            ++filled[grp];
          };
          const celltracerinfo& own = ct(ix, iy, iz, ib);
          for (int p = 1; p <= own.n; ++p) put(group_at(own, p), own.tranum(p));
          each_neighbour([&](const celltracerinfo& c, bool centre) {
            if (centre) return;
            for (int p = 1; p <= c.n; ++p)
              if (inside_box(ts.record(c.tranum(p), ib), ix, iy, iz)) put(group_at(c, p), c.tranum(p));
          });
          if (filled[0] != want[0] || filled[1] != want[1] || filled[2] != want[2]) {
            console::line(console::each_always, "ERROR in link_tracers_to_cells: supercell numbers");
            console::line(console::each_always, want[0], want[1], want[2]);
            console::line(console::each_always, filled[0], filled[1], filled[2]);
            console::flush(console::each_always);
            ORV_FAIL_PRINTED(local);
          }
        }
}

}  // namespace

bool tracer_record_less(const double* a, const double* b) {
  const int nv = tracerstuff.ntracervar, mp = tracerstuff.masspos - 1;
  for (int k = 0; k < std::min(nv, 3); ++k) {
    const std::uint64_t ka = order_key(a[k]), kb = order_key(b[k]);
    if (ka != kb) return ka < kb;
  }
  // Tracers at one position (a tracer and the copies made from it, which
  // move with it) are told apart by their mass first, then by the other
  // slots in slot order, each rounded to single precision: values equal in
  // exact arithmetic (the type the equilibration gave every solid tracer
  // of a cell) differ in their last bits between layouts, which single
  // precision does not see, while a copy's mass differs from its parent's.
  auto less32 = [&](int k, bool& decided) {
    const std::uint32_t ka = order_key32(a[k]), kb = order_key32(b[k]);
    decided = ka != kb;
    return ka < kb;
  };
  bool decided = false;
  if (mp >= 3) {
    const bool l = less32(mp, decided);
    if (decided) return l;
  }
  for (int k = 3; k < nv; ++k) {
    if (k == mp) continue;
    const bool l = less32(k, decided);
    if (decided) return l;
  }
  // Equal in single precision: the exact values decide.
  for (int k = 3; k < nv; ++k) {
    const std::uint64_t ka = order_key(a[k]), kb = order_key(b[k]);
    if (ka != kb) return ka < kb;
  }
  return false;
}

std::int64_t tracer_record_key(const double* r) {
  // FNV-1a over the slots rounded to single precision: the fields a tracer
  // was made from agree between layouts to the rounding of their last
  // digits, which single precision does not see (as the tracer files).
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (int k = 0; k < tracerstuff.ntracervar; ++k) {
    const float f = static_cast<float>(r[k]);
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    h = (h ^ u) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  return static_cast<std::int64_t>(h);
}

std::vector<int> content_order(const TracerStore& ts, const celltracerinfo& c, int first, int n, int ib) {
  std::vector<int> recs;
  recs.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (int p = first; p < first + n; ++p) recs.push_back(c.tranum(p));
  std::sort(recs.begin(), recs.end(),
            [&](int a, int b) { return tracer_record_less(ts.record(a, ib), ts.record(b, ib)); });
  return recs;
}

void link_tracers_to_cells(TracerStore& ts, bool supercells) {
  const double start = dclock();
  allocate_lists(ts.celltra);
  std::array<int, 4> lo{1000000, 1000000, 1000000, 1000000}, hi{0, 0, 0, 0};
  build_cells(ts, lo, hi);
  gilow(lo.data(), 4, grid.gl);
  gihigh(hi.data(), 4, grid.gl);
  console::form("(a,i7,a,i7,a,i7,a,i7,a,i7,a,i7,a,i7,a,i7)", "   Tracers/cell (int,cell): solid=", lo[0], "-",
                hi[0], "; molten=", lo[1], "-", hi[1], "; other=", lo[2], "-", hi[2], "; total=", lo[3], "-",
                hi[3]);
  if (supercells) {
    allocate_lists(ts.supercelltra);
    build_supercells(ts);
  }
  timing_add(timing_t::tralink, start);
}

}  // namespace orv
