#include "parallel/halo_exchange.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_buffers.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "parallel/yinyang_fill.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"

namespace orv {

namespace {

int nbytes_of(std::size_t nvalues) { return static_cast<int>(nvalues * sizeof(double)); }

// Every receive must deliver exactly the plane the protocol promises.
void check_length(const char* routine, int got, int expected) {
  ORV_CHECK(got == expected, routine,
            "received " + std::to_string(got) + " bytes, expected " + std::to_string(expected));
}

// room() hands out the first n values of one of the exchange's buffers
// (parallel/halo_buffers.hpp) without clearing them, since every value is
// written before it is read.
double* room(std::vector<double>& buf, std::size_t n) {
  if (buf.size() < n) buf.resize(n);
  return buf.data();
}

// Part of one plane of the selected components: the plane normal to
// direction dir (0 x, 1 y, 2 z) at a given index, its in-plane indices u over
// ulo..uhi and v over vlo..vhi, every block, components ic0..ic1. In a
// message u runs fastest, then v, block and component.
struct Plane {
  const FView<double, 5>& a;
  int dir;
  int ulo, uhi, vlo, vhi;
  int nb, ic0, ic1;

  std::size_t size() const {
    return static_cast<std::size_t>(uhi - ulo + 1) * (vhi - vlo + 1) * nb * (ic1 - ic0 + 1);
  }
  double& at(int plane, int u, int v, int ib, int ic) const {
    switch (dir) {
      case 0: return a(plane, u, v, ib, ic);
      case 1: return a(u, plane, v, ib, ic);
      default: return a(u, v, plane, ib, ic);
    }
  }
  // Calls f(first element, length, distance between elements) for every row
  // (fixed v, block, component) of the plane at index `plane`; the rows of
  // an x plane run along y, a whole x line apart, the others are contiguous.
  template <class F>
  void rows(int plane, F&& f) const {
    const int len = uhi - ulo + 1;
    const std::ptrdiff_t stride = dir == 0 ? a.extent(1) : 1;
    for (int ic = ic0; ic <= ic1; ++ic)
      for (int ib = 1; ib <= nb; ++ib)
        for (int v = vlo; v <= vhi; ++v) {
#ifdef ORVANE_BOUNDS_CHECK
          (void)at(plane, uhi, v, ib, ic);
#endif
          f(&at(plane, ulo, v, ib, ic), len, stride);
        }
  }
  void pack(int plane, double* buf) const {
    rows(plane, [&](const double* p, int len, std::ptrdiff_t s) {
      if (s == 1)
        std::copy_n(p, len, buf);
      else
        for (int k = 0; k < len; ++k) buf[k] = p[k * s];
      buf += len;
    });
  }
  void unpack(int plane, const double* buf) const {
    rows(plane, [&](double* p, int len, std::ptrdiff_t s) {
      if (s == 1)
        std::copy_n(buf, len, p);
      else
        for (int k = 0; k < len; ++k) p[k * s] = buf[k];
      buf += len;
    });
  }
  // Adds a message into plane `plane`.
  void add(int plane, const double* buf) const {
    rows(plane, [&](double* p, int len, std::ptrdiff_t s) {
      for (int k = 0; k < len; ++k) p[k * s] += buf[k];
      buf += len;
    });
  }
  void zero(int plane) const {
    rows(plane, [&](double* p, int len, std::ptrdiff_t s) {
      for (int k = 0; k < len; ++k) p[k * s] = 0.0;
    });
  }
  // Plane `from` into plane `to` of the same field.
  void copy(int from, int to) const {
    const std::ptrdiff_t shift = &at(to, ulo, vlo, 1, ic0) - &at(from, ulo, vlo, 1, ic0);
    rows(from, [&](double* p, int len, std::ptrdiff_t s) {
      for (int k = 0; k < len; ++k) p[k * s + shift] = p[k * s];
    });
  }
};

// The general exchange in one direction. n: cells of the direction;
// nproc: processes along it; myc: this process's coordinate; wraps: the
// direction is periodic; mside/pside: this process touches the minus/plus
// side; neighbour(c): rank of the process at coordinate c along it.
template <class Nbr>
void exchange_direction(const geominfo& g, const Plane& pl, int n, int nproc, int myc, bool wraps, bool mside,
                        bool pside, Nbr&& neighbour) {
  if (nproc > 1) {
    const bool exminus = !mside || wraps;
    const bool explus = !pside || wraps;
    const std::size_t nval = pl.size();
    const int nbytes = nbytes_of(nval);
    double* const sendm = exminus ? room(halo_buffers().sendm, nval) : nullptr;
    double* const recvm = exminus ? room(halo_buffers().recvm, nval) : nullptr;
    double* const sendp = explus ? room(halo_buffers().sendp, nval) : nullptr;
    double* const recvp = explus ? room(halo_buffers().recvp, nval) : nullptr;
    int nnm = -1, nnp = -1, reqm = -1, reqp = -1;
    if (exminus) {
      pl.pack(0, sendm);
      nnm = neighbour((myc - 1 + nproc) % nproc);
      reqm = irecv(nnm + it0_ex_mm, recvm, nbytes, g);
    }
    if (explus) {
      pl.pack(n - 1, sendp);
      nnp = neighbour((myc + 1) % nproc);
      reqp = irecv(nnp + it0_ex_pp, recvp, nbytes, g);
    }
    if (exminus) csend(g.me + it0_ex_pp, sendm, nbytes, nnm, g);
    if (explus) csend(g.me + it0_ex_mm, sendp, nbytes, nnp, g);
    if (exminus) {
      check_length("exchange_sides", msgwait(reqm), nbytes);
      pl.unpack(-1, recvm);
    }
    if (explus) {
      check_length("exchange_sides", msgwait(reqp), nbytes);
      pl.unpack(n, recvp);
    }
  } else if (wraps) {
    pl.copy(n - 1, -1);
    pl.copy(0, n);
  }
}

// The x and y exchanges in one step, for a grid without the Yin-Yang
// overlap fill. Done one after the other, the y planes carry the x ghost
// columns the x exchange refreshed, so that a ghost ends up with what the
// process offset by its refreshed directions holds at the point it maps to:
// per direction, ghost plane -1 (n) maps to the neighbour's plane n-1 (0)
// where the direction has a neighbour or wraps, and every other index
// (owned, a wall's ghost, the extra velocity plane n+1) stays. Sending each
// of the up to 8 neighbours in the x-y plane its part at once gives every
// ghost that same value: the message to the neighbour at offset e holds, per
// direction, plane n-1 (e = 1), plane 0 (e = -1) or the whole range (e = 0),
// and the receiver keeps of the whole range the indices that no other
// neighbour refreshes. Each point is written by one message only, and all
// are packed before any is unpacked. z, whose layers then carry the x and y
// ghosts, stays a step of its own: with it in the same step a sub-block
// split three ways would send seven messages instead of four.
void exchange_horizontal(const FView<double, 5>& a, const geominfo& g, int xyghost, int ic0, int ic1) {
  const int n[3] = {g.nxpn, g.nypn, g.nzpn};
  const int last[3] = {g.nxpn + xyghost, g.nypn + xyghost, g.nzpn};
  const int np[3] = {g.nnx, g.nny, g.nnz};
  const int my[3] = {g.myxc, g.myyc, g.myzc};
  const bool lo_ok[3] = {!g.xmside || bcs.x_periodic, !g.ymside || bcs.y_periodic, false};
  const bool hi_ok[3] = {!g.xpside || bcs.x_periodic, !g.ypside || bcs.y_periodic, false};
  const int nb = g.nbpn;
  const int ncomp = ic1 - ic0 + 1;

  struct Part {
    int o[3];
    int rank;
    std::size_t at, len;
    int req;
  };
  std::array<Part, 27> parts;
  int nparts = 0;
  std::size_t total = 0;
  for (int oz = -1; oz <= 1; ++oz)
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        const int o[3] = {ox, oy, oz};
        bool valid = ox != 0 || oy != 0 || oz != 0;
        std::size_t len = static_cast<std::size_t>(nb) * ncomp;
        int c[3];
        for (int d = 0; d < 3; ++d) {
          if ((o[d] == -1 && !lo_ok[d]) || (o[d] == 1 && !hi_ok[d])) valid = false;
          len *= o[d] == 0 ? static_cast<std::size_t>(last[d] + 2) : 1;
          c[d] = ((my[d] + o[d]) % np[d] + np[d]) % np[d];
        }
        if (!valid) continue;
        parts[nparts++] = Part{{ox, oy, oz}, g.nodeno(c[0], c[1], c[2], g.mybc), total, len, -1};
        total += len;
      }
  if (nparts == 0) return;
  double* const sendbuf = room(halo_buffers().sendm, total);
  double* const recvbuf = room(halo_buffers().recvm, total);
  auto index_of = [](const int o[3]) { return (o[0] + 1) + 3 * (o[1] + 1) + 9 * (o[2] + 1); };
  std::array<int, 27> part_of;
  part_of.fill(-1);
  for (int q = 0; q < nparts; ++q) part_of[index_of(parts[q].o)] = q;

  // The index range of direction d in the message to or from offset o.
  auto range = [&](const int o[3], int d, bool sending) {
    if (o[d] == 0) return Range{-1, last[d]};
    const int i = sending ? (o[d] == 1 ? n[d] - 1 : 0) : (o[d] == 1 ? n[d] : -1);
    return Range{i, i};
  };
  // Calls f(pointer to the x row, its first index, length) for every row
  // of the box of offset o, in message order (x fastest, then y, z, block,
  // component); on receipt rows at an index that another neighbour
  // refreshes are skipped (the message still holds them).
  auto rows = [&](const Part& p, bool sending, auto&& f) {
    const Range rx = range(p.o, 0, sending), ry = range(p.o, 1, sending), rz = range(p.o, 2, sending);
    auto skipped = [&](int d, int i) {
      return !sending && p.o[d] == 0 && ((i == -1 && lo_ok[d]) || (i == n[d] && hi_ok[d]));
    };
    std::size_t pos = 0;
    const int len = rx.extent();
    for (int ic = ic0; ic <= ic1; ++ic)
      for (int ib = 1; ib <= nb; ++ib)
        for (int k = rz.lo; k <= rz.hi; ++k)
          for (int j = ry.lo; j <= ry.hi; ++j) {
            if (!skipped(1, j) && !skipped(2, k)) {
#ifdef ORVANE_BOUNDS_CHECK
              (void)a(rx.hi, j, k, ib, ic);
#endif
              f(&a(rx.lo, j, k, ib, ic), pos, len);
            }
            pos += static_cast<std::size_t>(len);
          }
  };

  for (int q = 0; q < nparts; ++q) {
    Part& p = parts[q];
    // The source sent it in the direction opposite to its offset.
    const int travel[3] = {-p.o[0], -p.o[1], -p.o[2]};
    if (p.rank != g.me)
      p.req = irecv(it0_ex_all + 27 * p.rank + index_of(travel), recvbuf + p.at, nbytes_of(p.len), g);
  }
  for (int q = 0; q < nparts; ++q) {
    const Part& p = parts[q];
    double* const buf = sendbuf + p.at;
    rows(p, true, [&](const double* row, std::size_t pos, int len) { std::copy_n(row, len, buf + pos); });
    if (p.rank != g.me) csend(it0_ex_all + 27 * g.me + index_of(p.o), buf, nbytes_of(p.len), p.rank, g);
  }
  // A direction held whole by this process and wrapping: the part from
  // offset o is this process's own part for offset -o.
  for (int q = 0; q < nparts; ++q) {
    const Part& p = parts[q];
    if (p.rank != g.me) continue;
    const int back[3] = {-p.o[0], -p.o[1], -p.o[2]};
    const Part& mine = parts[part_of[index_of(back)]];
    std::copy_n(sendbuf + mine.at, p.len, recvbuf + p.at);
  }
  const bool skip_x[2] = {lo_ok[0], hi_ok[0]};
  for (int q = 0; q < nparts; ++q) {
    const Part& p = parts[q];
    if (p.rank != g.me) check_length("exchange_sides", msgwait(p.req), nbytes_of(p.len));
    const double* const buf = recvbuf + p.at;
    if (p.o[0] != 0) {
      rows(p, false, [&](double* row, std::size_t pos, int len) { std::copy_n(buf + pos, len, row); });
    } else {
      // Whole x rows: plane -1 and plane n stay for the x neighbours.
      const int first = skip_x[0] ? 1 : 0;  // element 0 is index -1
      const int nx = n[0];
      rows(p, false, [&](double* row, std::size_t pos, int len) {
        if (skip_x[1]) {
          std::copy(buf + pos + first, buf + pos + nx + 1, row + first);
          std::copy(buf + pos + nx + 2, buf + pos + len, row + nx + 2);
        } else {
          std::copy(buf + pos + first, buf + pos + len, row + first);
        }
      });
    }
  }
}

// A cell-centred scalar field of level g as a one-component field, after
// checking its bounds.
FView<double, 5> checked_scalar(const FView<double, 4>& a, const geominfo& g, const char* routine) {
  check_layout(a, scalar_layout(g), routine);
  return as_components(a);
}

// x, then y, each a round of messages of its own; on the Yin-Yang shell
// with the overlap fill before x and between x and y.
void exchange_x_then_y(FView<double, 5> a, const geominfo& g, int xyghost, int ic0, int ic1) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int nc = a.extent(5);
  YYPartner yy;
  if (control.yinyang) {
    yy = yinyang_partner(g);
    if (g.nnx > 2) ORV_FAIL(collective, "exchange_sides: for yinyang nnx must be 1 or 2");
    if (g.nny > 2) ORV_FAIL(collective, "exchange_sides: for yinyang nny must be 1 or 2");
    // On a block split in y, the sources of the phi-side ghosts next to the
    // split straddle it: refresh the y ghost rows of every component first,
    // so that the interpolation never reads values of an earlier state.
    if (g.nny > 1) {
      const Plane pl{a, 1, -1, nx + xyghost, -1, nz, nb, 1, nc};
      exchange_direction(g, pl, ny, g.nny, g.myyc, false, g.ymside, g.ypside,
                         [&](int c) { return g.nodeno(g.myxc, c, g.myzc, g.mybc); });
    }
    yinyang_fill_phisides(a, g, xyghost, yy, ic0, ic1);
  }

  // x: whole y-z planes, ghost rows included.
  {
    const Plane pl{a, 0, -1, ny + xyghost, -1, nz, nb, ic0, ic1};
    exchange_direction(g, pl, nx, g.nnx, g.myxc, bcs.x_periodic, g.xmside, g.xpside,
                       [&](int c) { return g.nodeno(c, g.myyc, g.myzc, g.mybc); });
  }

  if (control.yinyang) yinyang_fill_thetasides(a, g, xyghost, yy, ic0, ic1);

  // y: whole x-z planes; the x ghost columns are current, so corners are too.
  {
    const Plane pl{a, 1, -1, nx + xyghost, -1, nz, nb, ic0, ic1};
    exchange_direction(g, pl, ny, g.nny, g.myyc, bcs.y_periodic, g.ymside, g.ypside,
                       [&](int c) { return g.nodeno(g.myxc, c, g.myzc, g.mybc); });
  }
}

}  // namespace

void exchange_sides(FView<double, 5> a, const geominfo& g, int xyghost, int which) {
  const double t0 = dclock();
  ORV_CHECK(xyghost == 0 || xyghost == 1, "xyghost must be 0 or 1, not " + std::to_string(xyghost));
  const int nc = a.extent(5);
  check_layout(a, halo_layout(g, xyghost, nc), "exchange_sides");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  ORV_CHECK(which >= 1, "component selector below 1");
  // The components exchanged: `which` (all when which > nc), on the Yin-Yang
  // shell every component whose overlap ghosts the fill rewrites. The x, y
  // and z exchanges after the fill complete the ghost points that the fill
  // leaves to neighbours (the corners of a process's ghost lines and the
  // ghost layers above and below it), so they must carry every component
  // the fill changed, or those points keep values of an earlier state that
  // one process holding the whole block would not have.
  int ic0 = which > nc ? 1 : which;
  int ic1 = which > nc ? nc : which;
  if (control.yinyang) yinyang_ghost_components(nc, which, ic0, ic1);

  if (!control.yinyang && (g.nnx > 1 || g.nny > 1)) {
    exchange_horizontal(a, g, xyghost, ic0, ic1);
  } else {
    exchange_x_then_y(a, g, xyghost, ic0, ic1);
  }

  // z: whole x-y layers; z never wraps.
  if (g.nnz > 1) {
    const Plane pl{a, 2, -1, nx + xyghost, -1, ny + xyghost, nb, ic0, ic1};
    exchange_direction(g, pl, nz, g.nnz, g.myzc, false, g.bot, g.top,
                       [&](int c) { return g.nodeno(g.myxc, g.myyc, c, g.mybc); });
  }

  timing_add(timing_t::xside, t0);
}

namespace {

// One direction of add_ghost_sums: ghost plane -1 goes to the minus-side
// neighbour, which adds it into its plane n-1; ghost plane n to the
// plus-side neighbour, into its plane 0. Periodic seams are domain sides.
template <class Nbr>
void add_ghost_direction(const geominfo& g, const Plane& pl, int n, int nproc, int myc, bool mside, bool pside,
                         Nbr&& neighbour) {
  if (nproc <= 1) return;
  const std::size_t nval = pl.size();
  const int nbytes = nbytes_of(nval);
  double* const sendm = !mside ? room(halo_buffers().sendm, nval) : nullptr;
  double* const recvm = !mside ? room(halo_buffers().recvm, nval) : nullptr;
  double* const sendp = !pside ? room(halo_buffers().sendp, nval) : nullptr;
  double* const recvp = !pside ? room(halo_buffers().recvp, nval) : nullptr;
  int nnm = -1, nnp = -1, reqm = -1, reqp = -1;
  if (!mside) {
    pl.pack(-1, sendm);
    nnm = neighbour(myc - 1);
    reqm = irecv(nnm + it0_ex_mp, recvm, nbytes, g);
  }
  if (!pside) {
    pl.pack(n, sendp);
    nnp = neighbour(myc + 1);
    reqp = irecv(nnp + it0_ex_pm, recvp, nbytes, g);
  }
  if (!mside) csend(g.me + it0_ex_pm, sendm, nbytes, nnm, g);
  if (!pside) csend(g.me + it0_ex_mp, sendp, nbytes, nnp, g);
  if (!mside) {
    check_length("add_ghost_sums", msgwait(reqm), nbytes);
    pl.zero(-1);
    pl.add(0, recvm);
  }
  if (!pside) {
    check_length("add_ghost_sums", msgwait(reqp), nbytes);
    pl.zero(n);
    pl.add(n - 1, recvp);
  }
}

}  // namespace

void add_ghost_sums(FView<double, 5> a, const geominfo& g) {
  const double t0 = dclock();
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const int ic0 = a.lbound(5), ic1 = a.ubound(5);
  const std::array<Range, 5> b{Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb}, Range{ic0, ic1}};
  check_layout(a, b, "add_ghost_sums");
  const Plane px{a, 0, -1, ny, -1, nz, nb, ic0, ic1};
  add_ghost_direction(g, px, nx, g.nnx, g.myxc, g.xmside, g.xpside,
                      [&](int c) { return g.nodeno(c, g.myyc, g.myzc, g.mybc); });
  const Plane py{a, 1, -1, nx, -1, nz, nb, ic0, ic1};
  add_ghost_direction(g, py, ny, g.nny, g.myyc, g.ymside, g.ypside,
                      [&](int c) { return g.nodeno(g.myxc, c, g.myzc, g.mybc); });
  const Plane pz{a, 2, -1, nx, -1, ny, nb, ic0, ic1};
  add_ghost_direction(g, pz, nz, g.nnz, g.myzc, g.bot, g.top,
                      [&](int c) { return g.nodeno(g.myxc, g.myyc, c, g.mybc); });
  timing_add(timing_t::xside, t0);
}

void exchange_sides_scalar(FView<double, 4> a, const geominfo& g) {
  check_layout(a, scalar_layout(g), "exchange_sides_scalar");
  exchange_sides(as_components(a), g, 0, 1);
}

namespace {

// Plus-side ghost plane in x (dir 0) or y (dir 1) of a one-component
// field: every process sends the interior cells of its plane 0 (nu by nv by
// nb) to the minus neighbour and receives the plus neighbour's into plane n.
// One process on a periodic direction copies its whole plane 0 instead.
template <class Nbr>
void exchange_plus_plane(const char* routine, int base, const geominfo& g, const FView<double, 5>& a, int dir,
                         int n, int nu, int nv, int nb, int nproc, int myc, bool wraps, bool mside, bool pside,
                         Nbr&& neighbour) {
  if (nproc > 1) {
    const Plane pl{a, dir, 0, nu - 1, 0, nv - 1, nb, 1, 1};
    const std::size_t nval = pl.size();
    const int nbytes = nbytes_of(nval);
    const bool sends = !mside || wraps;
    const bool receives = !pside || wraps;
    double* const recv = receives ? room(halo_buffers().recvp, nval) : nullptr;
    int req = -1;
    if (receives) req = irecv(neighbour((myc + 1) % nproc) + base, recv, nbytes, g);
    if (sends) {
      double* const send = room(halo_buffers().sendm, nval);
      pl.pack(0, send);
      csend(g.me + base, send, nbytes, neighbour((myc - 1 + nproc) % nproc), g);
    }
    if (receives) {
      check_length(routine, msgwait(req), nbytes);
      pl.unpack(n, recv);
    }
  } else if (wraps) {
    const Plane whole{a, dir, -1, nu, -1, nv, nb, 1, 1};
    whole.copy(0, n);
  }
}

// One ghost layer in z from the neighbour in the column (z never wraps):
// with `down`, every process sends its bottom interior layer 0 to the process
// below, which stores it in its top ghost layer nz; otherwise its top
// interior layer nz-1 to the process above, into ghost layer -1. Each
// process deals with the one below first, then with the one above, so that
// the blocking sends complete from the bottom of the column upward.
void exchange_z_plane(const char* routine, int base, const FView<double, 5>& a, const geominfo& g, bool down) {
  if (g.nnz <= 1) return;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const Plane pl{a, 2, 0, nx - 1, 0, ny - 1, nb, 1, 1};
  const std::size_t nval = pl.size();
  const int nbytes = nbytes_of(nval);
  auto send_to = [&](int layer, int dest) {
    double* const send = room(halo_buffers().sendm, nval);
    pl.pack(layer, send);
    csend(g.me + base, send, nbytes, dest, g);
  };
  auto receive_from = [&](int source, int layer) {
    double* const recv = room(halo_buffers().recvm, nval);
    check_length(routine, crecv(source + base, recv, nbytes, g), nbytes);
    pl.unpack(layer, recv);
  };
  auto neighbour = [&](int dz) { return g.nodeno(g.myxc, g.myyc, g.myzc + dz, g.mybc); };
  if (!g.bot) down ? send_to(0, neighbour(-1)) : receive_from(neighbour(-1), -1);
  if (!g.top) down ? receive_from(neighbour(1), nz) : send_to(nz - 1, neighbour(1));
}

}  // namespace

void exchange_xpside(FView<double, 4> a4, const geominfo& g) {
  const double t0 = dclock();
  const FView<double, 5> a = checked_scalar(a4, g, "exchange_xpside");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  exchange_plus_plane("exchange_xpside", it0pp_x, g, a, 0, nx, ny, nz, nb, g.nnx, g.myxc, bcs.x_periodic, g.xmside,
                      g.xpside, [&](int c) { return g.nodeno(c, g.myyc, g.myzc, g.mybc); });
  timing_add(timing_t::xside, t0);
}

void exchange_ypside(FView<double, 4> a4, const geominfo& g) {
  const double t0 = dclock();
  const FView<double, 5> a = checked_scalar(a4, g, "exchange_ypside");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  exchange_plus_plane("exchange_ypside", it0pp_y, g, a, 1, ny, nx, nz, nb, g.nny, g.myyc, bcs.y_periodic, g.ymside,
                      g.ypside, [&](int c) { return g.nodeno(g.myxc, c, g.myzc, g.mybc); });
  timing_add(timing_t::xside, t0);
}

void exchange_zpside(FView<double, 4> a, const geominfo& g) {
  const double t0 = dclock();
  exchange_z_plane("exchange_zpside", it0pp_zp, checked_scalar(a, g, "exchange_zpside"), g, true);
  timing_add(timing_t::xside, t0);
}

void exchange_zmside(FView<double, 4> a, const geominfo& g) {
  const double t0 = dclock();
  exchange_z_plane("exchange_zmside", it0pp_zm, checked_scalar(a, g, "exchange_zmside"), g, false);
  timing_add(timing_t::xside, t0);
}

}  // namespace orv
