#include "tracers/tracer_exchange.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/material_messages.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {
namespace {

// Tags: towards the plus (upper) neighbour count r+600, records r+1200;
// towards the minus (lower) neighbour count r+1800, records r+2400;
// between Yin-Yang partners r+2999 for both.
constexpr int tag_plus_count = 600, tag_plus_records = 1200, tag_minus_count = 1800, tag_minus_records = 2400;
constexpr int tag_yinyang = 2999;

struct Exchange {
  TracerStore& ts;
  int nv;                   // reals per record
  int maxcomtr;             // records the send buffer holds
  std::vector<double> wk;   // send buffer
  int nsend = 0;

  Exchange(TracerStore& s, int m)
      : ts(s), nv(tracerstuff.ntracervar), maxcomtr(m), wk(static_cast<std::size_t>(std::max(m, 0)) * nv) {}

  double type_of(int i, int ib) const { return ts.tra(tracerstuff.typepos, i, ib); }

  // Copies a record into the send buffer, which grows as needed.
  void push(const double* r) {
    if (nsend >= maxcomtr) {
      maxcomtr = std::max(2 * maxcomtr, 16);
      wk.resize(static_cast<std::size_t>(maxcomtr) * nv);
    }
    std::memcpy(&wk[static_cast<std::size_t>(nsend) * nv], r, sizeof(double) * nv);
    ++nsend;
  }

  // Copies a leaver into the send buffer and marks it deleted.
  void pack(double* r) {
    push(r);
    r[tracerstuff.typepos - 1] = deleted_tracer;
  }
};

// One exchange between this process and `partner` for local block ib:
// leavers go out with this side's tags, the partner's leavers come in with
// its tags. Messages are length-checked.
void pair_exchange(Exchange& ex, int ib, int partner, bool towards_plus, const std::vector<int>& leavers) {
  const geominfo& g = grid.gl;
  TracerStore& ts = ex.ts;
  ex.nsend = 0;
  for (int i : leavers) ex.pack(ts.record(i, ib));
  const int send_count_tag = g.me + (towards_plus ? tag_plus_count : tag_minus_count);
  const int send_records_tag = g.me + (towards_plus ? tag_plus_records : tag_minus_records);
  const int recv_count_tag = partner + (towards_plus ? tag_minus_count : tag_plus_count);
  const int recv_records_tag = partner + (towards_plus ? tag_minus_records : tag_plus_records);

  int n = 0;
  const int req = irecv(recv_count_tag, &n, sizeof(int), g);
  csend(send_count_tag, &ex.nsend, sizeof(int), partner, g);
  ORV_CHECK(msgwait(req) == static_cast<int>(sizeof(int)), "exchange_tracers", "short tracer count message");
  ORV_CHECK(n >= 0, "exchange_tracers", "negative tracer count received");

  // Room is made before anything is received: the store grows when the
  // arrivals would overflow the block.
  reserve_tracer_records(ts, ib, n);
  double* into = n > 0 ? ts.record(ts.ntrl(ib) + 1, ib) : nullptr;
  const int bytes = static_cast<int>(sizeof(double)) * n * ex.nv;
  const int req2 = irecv(recv_records_tag, into, bytes, g);
  csend(send_records_tag, ex.wk.data(), static_cast<int>(sizeof(double)) * ex.nsend * ex.nv, partner, g);
  ORV_CHECK(msgwait(req2) == bytes, "exchange_tracers", "tracer records message of the wrong length");
  ts.ntrl(ib) += n;
}

// The leavers among the first `count` records of block ib.
template <class Pred>
std::vector<int> leavers_of(const Exchange& ex, int ib, int count, Pred leaves) {
  std::vector<int> out;
  for (int i = 1; i <= count; ++i)
    if (ex.type_of(i, ib) != deleted_tracer && leaves(ex.ts.record(i, ib))) out.push_back(i);
  return out;
}

struct Direction {
  int axis;          // 0 x, 1 y, 2 z
  int nn, myc;       // processes along the axis, this process's coordinate
  bool mside, pside; // on the minus / plus side of the domain
  bool periodic;
};

int neighbour(const geominfo& g, int axis, int c) {
  if (axis == 0) return g.nodeno(c, g.myyc, g.myzc, g.mybc);
  if (axis == 1) return g.nodeno(g.myxc, c, g.myzc, g.mybc);
  return g.nodeno(g.myxc, g.myyc, c, g.mybc);
}

// Whether a tracer at coordinate v has left towards plus / minus. In x and
// y a point on the upper face belongs to the upper side, on the domain's far
// side to the last process; in z a point on the wall between two processes
// belongs to the lower one (the layer below the wall, as on one process).
bool leaves_plus(const Direction& d, double v) {
  const geominfo& g = grid.gl;
  if (d.axis == 2) return v > grid.zl(0, g.nzpn);
  const bool xa = d.axis == 0;
  const int c = global_tracer_cell(v, xa ? grid.dx : grid.dy, xa ? grid.nxtot : grid.nytot,
                                   grid.domain_width(d.axis + 1));
  return c >= (xa ? g.ix0 + g.nxpn : g.iy0 + g.nypn);
}

bool leaves_minus(const Direction& d, double v, bool vertical_only) {
  const geominfo& g = grid.gl;
  if (d.axis == 2) return v <= grid.zl(0, 0) && (!vertical_only || v >= 0);
  const bool xa = d.axis == 0;
  const int c = global_tracer_cell(v, xa ? grid.dx : grid.dy, xa ? grid.nxtot : grid.nytot,
                                   grid.domain_width(d.axis + 1));
  return c < (xa ? g.ix0 : g.iy0);
}

void exchange_direction(Exchange& ex, const Direction& d, bool vertical_only) {
  if (d.nn <= 1) return;
  const geominfo& g = grid.gl;
  TracerStore& ts = ex.ts;
  const int nnp = neighbour(g, d.axis, d.axis == 2 ? std::min(d.myc + 1, d.nn - 1) : (d.myc + 1) % d.nn);
  const int nnm = neighbour(g, d.axis, d.axis == 2 ? std::max(d.myc - 1, 0) : (d.nn + d.myc - 1) % d.nn);
  for (int ib = 1; ib <= g.nbpn; ++ib) {
    const int ntrl0 = ts.ntrl(ib);
    for (int ipass = 0; ipass <= 1; ++ipass) {
      if ((d.myc + ipass) % 2 == 1) {
        if (d.pside && !d.periodic) continue;
        const auto out = leavers_of(ex, ib, ntrl0, [&](const double* r) { return leaves_plus(d, r[d.axis]); });
        pair_exchange(ex, ib, nnp, true, out);
      } else {
        if (d.mside && !d.periodic) continue;
        const auto out = leavers_of(ex, ib, ntrl0, [&](const double* r) { return leaves_minus(d, r[d.axis], vertical_only); });
        pair_exchange(ex, ib, nnm, false, out);
      }
    }
  }
  consolidate_tracers(ts);
}

void wrap(TracerStore& ts, int axis) {
  const double w = grid.domain_width(axis + 1);
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double& v = ts.tra(axis + 1, i, ib);
      if (v < 0)
        v += w;
      else if (v > w)
        v -= w;
    }
}

void exchange_horizontal(Exchange& ex) {
  const geominfo& g = grid.gl;
  exchange_direction(ex, {0, g.nnx, g.myxc, g.xmside, g.xpside, bcs.x_periodic}, false);
  if (bcs.x_periodic) wrap(ex.ts, 0);
  exchange_direction(ex, {1, g.nny, g.myyc, g.ymside, g.ypside, bcs.y_periodic}, false);
  if (bcs.y_periodic) wrap(ex.ts, 1);
}

void exchange_vertical(Exchange& ex, bool vertical_only) {
  const geominfo& g = grid.gl;
  if (g.nnz <= 1) return;
  // The z neighbours never wrap; the side flags stop the top and bottom
  // processes from talking beyond the domain.
  exchange_direction(ex, {2, g.nnz, g.myzc, g.bot, g.top, false}, vertical_only);
}

int yinyang_partner(const geominfo& g) {
  if (g.nnx == 1 && g.nny == 1) return g.nodeno(g.myxc, g.myyc, g.myzc, 1 - g.mybc);
  if (g.nnx == 2 && g.nny == 2) {
    if (g.myxc == g.myyc) return g.nodeno(1 - g.myxc, 1 - g.myyc, g.myzc, 1 - g.mybc);
    return g.nodeno(g.myxc, g.myyc, g.myzc, 1 - g.mybc);
  }
  ORV_FAIL(collective, "ERROR: yin-yang parallelization only works with 1x1 or 2x2 xy split");
}

// Appends the records of `out` (per local block, whole records) to the
// other block: on this process when it holds both, else by the partner.
void send_to_other_block(TracerStore& ts, const std::vector<std::vector<double>>& out, int partner) {
  const geominfo& g = grid.gl;
  const int nv = tracerstuff.ntracervar;
  for (int ib = 1; ib <= g.nbpn; ++ib) {
    const std::vector<double>& o = out[static_cast<std::size_t>(ib)];
    const int nsend = static_cast<int>(o.size()) / nv;
    if (g.nnb == 1) {
      // Both blocks are here, each whole.
      const int to = 3 - ib;
      reserve_tracer_records(ts, to, nsend);
      if (nsend > 0) std::memcpy(ts.record(ts.ntrl(to) + 1, to), o.data(), sizeof(double) * o.size());
      ts.ntrl(to) += nsend;
      continue;
    }
    const int tag_out = g.me + tag_yinyang, tag_in = partner + tag_yinyang;
    int n = 0;
    ORV_CHECK(csendrecv(tag_out, &nsend, sizeof(int), partner, tag_in, &n, sizeof(int), g) ==
                  static_cast<int>(sizeof(int)),
              "exchange_tracers", "short Yin-Yang tracer count message");
    ORV_CHECK(n >= 0, "exchange_tracers", "negative tracer count received");
    reserve_tracer_records(ts, ib, n);
    double* into = n > 0 ? ts.record(ts.ntrl(ib) + 1, ib) : nullptr;
    const int bytes = static_cast<int>(sizeof(double)) * n * nv;
    ORV_CHECK(csendrecv(tag_out, o.data(), static_cast<int>(sizeof(double) * o.size()), partner, tag_in, into, bytes,
                        g) == bytes,
              "exchange_tracers", "Yin-Yang tracer records message of the wrong length");
    ts.ntrl(ib) += n;
  }
}

// Every tracer of the shell is held by one block (yinyang_place); where
// the other block's active region covers it too, that block keeps a copy
// (flag "Overlap" 1) for its own cells. Each call drops the old copies and
// hands every tracer that moved into the other block's part over to that
// block; then every block copies each tracer it holds in the overlap
// afresh, so that a copy is its tracer at the time of the exchange, in the
// other frame. With `adopt` (after placement or reading) a flagged record
// whose position this block holds is taken as the tracer itself: files
// that flagged every overlap tracer in both blocks are read as one tracer
// each.
void exchange_yinyang(Exchange& ex, bool adopt) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  TracerStore& ts = ex.ts;
  const int partner = g.nnb == 2 ? yinyang_partner(g) : -1;
  const int nv = ex.nv;
  // Records for the other block, per local block, in the other frame.
  std::vector<std::vector<double>> out(static_cast<std::size_t>(g.nbpn) + 1);
  auto put_out = [&](int ib, const double* r, const YinYangPlace& p, double flag) {
    std::vector<double>& o = out[static_cast<std::size_t>(ib)];
    const std::size_t at = o.size();
    o.insert(o.end(), r, r + nv);
    o[at] = p.x_other;
    o[at + 1] = p.y_other;
    o[at + t.overlappos - 1] = flag;
  };
  // Old copies go; tracers in the other block's part move there.
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      if (r[t.typepos - 1] == deleted_tracer) continue;
      const double ov = r[t.overlappos - 1];
      if (ov != 0.0 && ov != 1.0) ORV_FAIL(local, free_text("WARNING: tracer OVERLAP flag not 0 or 1", ov));
      const YinYangPlace p = yinyang_place(g.ib0 + ib, r[0], r[1]);
      if (ov == 1.0) {
        if (!(adopt && p.holds)) {
          r[t.typepos - 1] = deleted_tracer;
          continue;
        }
        r[t.overlappos - 1] = 0.0;
      }
      if (!p.holds) {
        put_out(ib, r, p, 0.0);
        r[t.typepos - 1] = deleted_tracer;
      }
    }
  send_to_other_block(ts, out, partner);
  consolidate_tracers(ts);
  // Fresh copies of the tracers that the other block covers.
  for (int ib = 1; ib <= g.nbpn; ++ib) {
    out[static_cast<std::size_t>(ib)].clear();
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      const double* r = ts.record(i, ib);
      const YinYangPlace p = yinyang_place(g.ib0 + ib, r[0], r[1]);
      if (p.in_other) put_out(ib, r, p, 1.0);
    }
  }
  send_to_other_block(ts, out, partner);
  consolidate_tracers(ts);
}

int smallest_extent() {
  const geominfo& g = grid.gl;
  int m = g.nzpn;
  if (g.nxpn != 1) m = std::min(m, g.nxpn);
  if (g.nypn != 1) m = std::min(m, g.nypn);
  return std::max(m, 1);
}

}  // namespace

namespace {

void exchange_all(TracerStore& ts, bool adopt) {
  int maxcomtr = 3 * ts.ntrpn_max / smallest_extent();
  if (control.yinyang) maxcomtr *= 3;
  Exchange ex(ts, maxcomtr);
  exchange_horizontal(ex);
  exchange_vertical(ex, false);
  if (control.yinyang) {
    exchange_yinyang(ex, adopt);
    // Copies from the other block may lie beyond this sub-block on a 2x2
    // split: the horizontal steps carry them on to their owners.
    exchange_horizontal(ex);
  }
  // The counts are current afterwards, also where no direction is split.
  if (grid.gl.nnodes == 1) consolidate_tracers(ts);
  check_ntrl(ts);
}

}  // namespace

void exchange_tracers(TracerStore& ts) { exchange_all(ts, false); }

void exchange_tracers_far(TracerStore& ts) {
  const geominfo& g = grid.gl;
  const Direction dirs[3] = {{0, g.nnx, g.myxc, g.xmside, g.xpside, bcs.x_periodic},
                             {1, g.nny, g.myyc, g.ymside, g.ypside, bcs.y_periodic},
                             {2, g.nnz, g.myzc, g.bot, g.top, false}};
  // Tracers here that the exchange would hand on: beyond a face another
  // process holds (what lies beyond the domain's walls stays for the
  // position checks).
  auto strays = [&]() {
    int n = 0;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int i = 1; i <= ts.ntrl(ib); ++i) {
        const double* r = ts.record(i, ib);
        if (r[tracerstuff.typepos - 1] == deleted_tracer) continue;
        for (const Direction& d : dirs) {
          if (d.nn <= 1) continue;
          if ((leaves_plus(d, r[d.axis]) && !(d.pside && !d.periodic)) ||
              (leaves_minus(d, r[d.axis], false) && !(d.mside && !d.periodic))) {
            ++n;
            break;
          }
        }
      }
    return n;
  };
  const int rounds = std::max({g.nnx, g.nny, g.nnz});
  for (int round = 1;; ++round) {
    exchange_tracers(ts);
    int n = strays();
    gisum(&n, 1, g);
    if (n == 0) return;
    ORV_CHECK(round <= rounds, "exchange_tracers",
              "tracers still outside their process after " + std::to_string(round) + " exchanges");
  }
}

void settle_yinyang_tracers(TracerStore& ts) {
  if (control.yinyang) exchange_all(ts, true);
}

void vertical_exchange_tracers(TracerStore& ts) {
  const geominfo& g = grid.gl;
  if (g.nnz == 1) return;
  Exchange ex(ts, 3 * ts.ntrpn_max / g.nzpn);
  exchange_vertical(ex, true);
  check_ntrl(ts);
}

void deliver_vertical_strays(TracerStore& ts) {
  const geominfo& g = grid.gl;
  const double zb = grid.zl(0, 0), zt = grid.zl(0, g.nzpn);
  // A tracer moves one process per exchange, so nnz rounds deliver it.
  for (int round = 0;; ++round) {
    int outside = 0;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int i = 1; i <= ts.ntrl(ib); ++i) {
        const double z = ts.tra(3, i, ib);
        // A tracer below the domain bottom is not carried down by the
        // vertical exchange; the position checks clamp it later.
        if ((!g.bot && z <= zb && z >= 0) || (!g.top && z > zt)) {
          console::line(console::each_always, "outside:", ib, i, z);
          ++outside;
        }
      }
    // The exchange is collective over every process, so the decision to
    // repeat is taken over every process too (not per column).
    gisum(&outside, 1, g);
    if (outside == 0 || g.nnz == 1) return;
    ORV_CHECK(round < g.nnz, "tracers still outside their process after nnz exchanges");
    vertical_exchange_tracers(ts);
  }
}

}  // namespace orv
