#include "tracers/velocity_interp.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "tracers/tracer_cells.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// The point limited to a range; a NaN coordinate takes the upper bound.
double clamp_nan(double v, double lo, double hi) {
  if (std::isnan(v)) return hi;
  return std::min(std::max(v, lo), hi);
}

// Where the values of a velocity field can be read. Along each axis the
// local indices lo..hi of cells and faces are readable (-1..n with the one
// ghost layer of the halo update; further at the faces of a window). Where
// the readable range ends at one of the domain's walls (wall_lo, wall_hi)
// its last index is the ghost layer beyond that wall, which holds the
// boundary rule's values, and the wall rules apply: the wall's face is
// lo + 1 below and hi above. Positions are computed from global indices, so
// that a point gets the same numbers whichever process holds it.
struct Source {
  FView<const double, 5> v;
  int b;
  int lo[3], hi[3];
  bool wall_lo[3], wall_hi[3];
};

Source field_source(const FView<const double, 5>& v, int b) {
  const geominfo& g = grid.gl;
  return {v, b, {-1, -1, -1}, {g.nxpn, g.nypn, g.nzpn}, {g.xmside, g.ymside, g.bot}, {g.xpside, g.ypside, g.top}};
}

// Cells beyond a side that a point may reach, given `extra` readable cells
// beyond it: the three-point rule needs the faces one beyond the nearest.
double reach(int extra, double need) { return std::max(0.0, extra - need); }

struct Indices {
  double x, y, z;  // the clamped point
  // Local indices of the lower face / centre of each pair (as the rules name
  // them) and the global offsets that turn them into positions.
  int ixm0, ixm1, iym0, iym1, izm0, izm1;
};

// Horizontal axis a (0 x, 1 y) of source s: width h, global offset o, n cells.
struct Horizontal {
  double h;
  int o, n, lo, hi;
  bool wlo, whi;
};

Horizontal horizontal_axis(const Source& s, int a) {
  const geominfo& g = grid.gl;
  return a == 0 ? Horizontal{grid.dx, g.ix0, g.nxpn, s.lo[0], s.hi[0], s.wall_lo[0], s.wall_hi[0]}
                : Horizontal{grid.dy, g.iy0, g.nypn, s.lo[1], s.hi[1], s.wall_lo[1], s.wall_hi[1]};
}

double clamp_horizontal(const Horizontal& ax, double x) {
  const double lo = ax.wlo ? (ax.o + ax.lo + 1) * ax.h : (ax.o - reach(-ax.lo, 2.5)) * ax.h;
  const double hi = ax.whi ? (ax.o + ax.hi) * ax.h : (ax.o + ax.n + reach(ax.hi - ax.n + 1, 2.5)) * ax.h;
  return clamp_nan(x, lo, hi);
}

// Global z of wall (c = 0) or centre (c = 1) of local layer k.
double zpos(int c, int k) { return grid.zg(c, grid.gl.iz0 + k); }
double zhalf(int c, int k) { return grid.dzg(c, grid.gl.iz0 + k); }

// Readable centres in z: at the top wall the ghost centre above is not
// used (the rule extrapolates from the two topmost centres instead).
int z_centre_hi(const Source& s) { return s.wall_hi[2] ? s.hi[2] - 1 : s.hi[2]; }

Indices indices(const Source& s, double xs, double ys, double zs) {
  const geominfo& g = grid.gl;
  const Horizontal ax = horizontal_axis(s, 0), ay = horizontal_axis(s, 1);
  Indices p;
  p.x = clamp_horizontal(ax, xs);
  p.y = clamp_horizontal(ay, ys);
  const int nz = g.nzpn;
  const double zlo = s.wall_lo[2] ? zpos(0, s.lo[2] + 1) : zpos(0, -static_cast<int>(reach(-s.lo[2], 2)));
  const double zhi = s.wall_hi[2] ? zpos(0, s.hi[2]) : zpos(0, nz + static_cast<int>(reach(s.hi[2] - nz + 1, 2)));
  p.z = clamp_nan(zs, zlo, zhi);
  const double sx = p.x / grid.dx, sy = p.y / grid.dy;
  p.ixm0 = std::min(static_cast<int>(std::floor(sx)) - g.ix0, s.hi[0] - 1);
  p.ixm1 = static_cast<int>(std::floor(sx - 0.5)) - g.ix0;
  p.iym0 = std::min(static_cast<int>(std::floor(sy)) - g.iy0, s.hi[1] - 1);
  p.iym1 = static_cast<int>(std::floor(sy - 0.5)) - g.iy0;
  const int kmin = s.wall_lo[2] ? s.lo[2] + 1 : s.lo[2];
  p.izm0 = kmin;
  for (int k = kmin; k <= s.hi[2] - 1; ++k)
    if (zpos(0, k) < p.z) p.izm0 = k;
  p.izm1 = s.lo[2];
  for (int k = s.lo[2]; k <= z_centre_hi(s) - 1; ++k)
    if (zpos(1, k) < p.z) p.izm1 = k;
  return p;
}

double value(const Source& s, int i, int j, int k, int c) { return s.v(i, j, k, s.b, c); }

// Trilinear value of component c from positions (x0, x1), (y0, y1), (z0, z1)
// at indices (i, j, k) and their successors.
double trilinear(const Source& src, int c, int i, int j, int k, double x, double y, double z, double xa, double xb,
                 double ya, double yb, double za, double zb) {
  const double wx[2] = {xb - x, x - xa}, wy[2] = {yb - y, y - ya}, wz[2] = {zb - z, z - za};
  double s = 0;
  for (int dk = 0; dk < 2; ++dk)
    for (int dj = 0; dj < 2; ++dj)
      for (int di = 0; di < 2; ++di) s += value(src, i + di, j + dj, k + dk, c) * wx[di] * wy[dj] * wz[dk];
  return s / ((xb - xa) * (yb - ya) * (zb - za));
}

// Bilinear value of component c on the plane of index `face` along
// direction dir, over the centres (i, i+1) and (j, j+1) of the two others.
double bilinear(const Source& src, int c, int dir, int face, const Indices& p) {
  const geominfo& g = grid.gl;
  const double xc0 = (g.ix0 + p.ixm1 + 0.5) * grid.dx, yc0 = (g.iy0 + p.iym1 + 0.5) * grid.dy;
  const double zc0 = zpos(1, p.izm1), zc1 = zpos(1, p.izm1 + 1);
  double wa[2], wb[2], den;
  if (dir == 1) {  // y and z centres
    wa[0] = yc0 + grid.dy - p.y;
    wa[1] = p.y - yc0;
    wb[0] = zc1 - p.z;
    wb[1] = p.z - zc0;
    den = grid.dy * (zc1 - zc0);
  } else if (dir == 2) {  // x and z centres
    wa[0] = xc0 + grid.dx - p.x;
    wa[1] = p.x - xc0;
    wb[0] = zc1 - p.z;
    wb[1] = p.z - zc0;
    den = grid.dx * (zc1 - zc0);
  } else {  // x and y centres
    wa[0] = xc0 + grid.dx - p.x;
    wa[1] = p.x - xc0;
    wb[0] = yc0 + grid.dy - p.y;
    wb[1] = p.y - yc0;
    den = grid.dx * grid.dy;
  }
  double s = 0;
  for (int m = 0; m < 2; ++m)
    for (int n = 0; n < 2; ++n) {
      double val;
      if (dir == 1)
        val = value(src, face, p.iym1 + m, p.izm1 + n, c);
      else if (dir == 2)
        val = value(src, p.ixm1 + m, face, p.izm1 + n, c);
      else
        val = value(src, p.ixm1 + m, p.iym1 + n, face, c);
      s += val * wa[m] * wb[n];
    }
  return s / den;
}

void rule1(const Source& s, double xs, double ys, double zs, std::array<double, 3>& vi) {
  const geominfo& g = grid.gl;
  const Indices p = indices(s, xs, ys, zs);
  if (zs < 0)
    console::line(console::each, "v_i, z<0 :", p.ixm0, p.ixm1, p.iym0, p.iym1, p.izm0, p.izm1);
  const double xf = (g.ix0 + p.ixm0) * grid.dx, xc = (g.ix0 + p.ixm1 + 0.5) * grid.dx;
  const double yf = (g.iy0 + p.iym0) * grid.dy, yc = (g.iy0 + p.iym1 + 0.5) * grid.dy;
  const double zc0 = zpos(1, p.izm1), zc1 = zpos(1, p.izm1 + 1), zw0 = zpos(0, p.izm0), zw1 = zpos(0, p.izm0 + 1);
  vi[0] = trilinear(s, 1, p.ixm0, p.iym1, p.izm1, p.x, p.y, p.z, xf, xf + grid.dx, yc, yc + grid.dy, zc0, zc1);
  vi[1] = trilinear(s, 2, p.ixm1, p.iym0, p.izm1, p.x, p.y, p.z, xc, xc + grid.dx, yf, yf + grid.dy, zc0, zc1);
  vi[2] = trilinear(s, 3, p.ixm1, p.iym1, p.izm0, p.x, p.y, p.z, xc, xc + grid.dx, yc, yc + grid.dy, zw0, zw1);
}

void rule2(const Source& s, double xs, double ys, double zs, std::array<double, 3>& vi) {
  const Indices p = indices(s, xs, ys, zs);
  // Horizontal components: expansion about the midpoint between faces c-1
  // and c, the nearest face c (global cg) limited to the readable faces; the
  // face beyond it is extrapolated where it cannot be read (at a wall).
  auto horizontal = [&](int dir, double pos) {
    const Horizontal ax = horizontal_axis(s, dir - 1);
    const double sg = pos / ax.h;
    int cg = static_cast<int>(std::floor(sg));
    if (sg - cg > 0.5) ++cg;
    const int c = std::clamp(cg - ax.o, ax.lo + 1, ax.hi);
    cg = c + ax.o;
    const double vm = bilinear(s, dir, dir, c - 1, p), vc = bilinear(s, dir, dir, c, p);
    const double vp = c + 1 > ax.hi ? 2 * vc - vm : bilinear(s, dir, dir, c + 1, p);
    const double h = ax.h;
    const double d = pos - (cg * h - h / 2);
    return (vm + vc) / 2 + d * (vc - vm) / h + (d * d / 2) * (vp - 2 * vc + vm) / (h * h);
  };
  vi[0] = horizontal(1, p.x);
  vi[1] = horizontal(2, p.y);
  int c = p.izm0;
  if (zpos(0, c + 1) - p.z < p.z - zpos(0, c)) ++c;
  c = std::clamp(c, s.lo[2] + 1, s.hi[2]);
  const double vm = bilinear(s, 3, 3, c - 1, p), vc = bilinear(s, 3, 3, c, p);
  const double hm = zhalf(0, c - 1) + zhalf(1, c - 1);
  const double slope = (vc - vm) / hm;
  const double zlow = zpos(0, c) - hm;
  if (c + 1 <= s.hi[2]) {
    const double vp = bilinear(s, 3, 3, c + 1, p);
    const double hc = zhalf(0, c) + zhalf(1, c);
    const double sz = p.z - (zpos(0, c) + zlow) / 2;
    const double curvature = ((vp - vc) / hc - slope) / (zhalf(1, c - 1) + zhalf(0, c));
    vi[2] = (vm + vc) / 2 + slope * sz + curvature * sz * sz / 2;
  } else {
    vi[2] = vm + slope * (p.z - zlow);
  }
}

}  // namespace

void v_i1(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int /*nx*/, int /*ny*/,
          int /*nz*/, int /*nb*/, std::array<double, 3>& vi) {
  rule1(field_source(v, b), xs, ys, zs, vi);
}

void v_i2spline(double xs, double ys, double zs, int b, const FView<const double, 5>& v, int /*nx*/, int /*ny*/,
                int /*nz*/, int /*nb*/, std::array<double, 3>& vi) {
  rule2(field_source(v, b), xs, ys, zs, vi);
}

void v_i(double x, double y, double z, int b, const FView<const double, 5>& v, int nx, int ny, int nz, int nb,
         std::array<double, 3>& vi) {
  if (tracerstuff.tracers_interp2ord)
    v_i2spline(x, y, z, b, v, nx, ny, nz, nb, vi);
  else
    v_i1(x, y, z, b, v, nx, ny, nz, nb, vi);
}

namespace {

// Message tags of the window: planes towards the minus and the plus
// neighbour, plus the sender's rank.
constexpr int tag_window_minus = 120000, tag_window_plus = 130000;

// Calls f(i, j, k) for every point of the window's plane `plane` normal to
// axis `a` (the other two axes over their whole window range).
// Points of one plane of the window normal to axis a.
std::size_t plane_size(const FArray<double, 5>& w, int a) {
  std::size_t s = 1;
  for (int d = 1; d <= 3; ++d)
    if (d != a + 1) s *= static_cast<std::size_t>(w.ubound(d) - w.lbound(d) + 1);
  return s;
}

template <class F>
void plane_points(const FArray<double, 5>& w, int a, int plane, F&& f) {
  const int d1 = a == 0 ? 2 : 1, d2 = a == 2 ? 2 : 3;
  for (int q = w.lbound(d2); q <= w.ubound(d2); ++q)
    for (int p = w.lbound(d1); p <= w.ubound(d1); ++p) {
      if (a == 0) f(plane, p, q);
      else if (a == 1) f(p, plane, q);
      else f(p, q, plane);
    }
}

}  // namespace

VelocityWindow velocity_window(const FView<const double, 5>& u, int cells) {
  const geominfo& g = grid.gl;
  const int n[3] = {g.nxpn, g.nypn, g.nzpn};
  const int nn[3] = {g.nnx, g.nny, g.nnz};
  const int o[3] = {g.ix0, g.iy0, g.iz0};
  const int ntot[3] = {n[0] * nn[0], n[1] * nn[1], n[2] * nn[2]};
  const bool wlo[3] = {g.xmside, g.ymside, g.bot}, whi[3] = {g.xpside, g.ypside, g.top};
  VelocityWindow w;
  // The readable range of a process at offset `off` along axis a: `cells`
  // past each face another process holds, or up to the ghost layer beyond
  // the domain's wall where that is nearer.
  auto range_lo = [&](int off) { return cells >= off + 1 ? -off - 1 : -cells; };
  auto range_hi = [&](int a, int off) {
    return off + n[a] - 1 + cells >= ntot[a] ? ntot[a] - off : n[a] - 1 + cells;
  };
  Range r[3];
  for (int a = 0; a < 3; ++a) {
    w.lo[a] = range_lo(o[a]);
    w.hi[a] = range_hi(a, o[a]);
    w.wall_lo[a] = wlo[a] || w.lo[a] == -o[a] - 1;
    w.wall_hi[a] = whi[a] || w.hi[a] == ntot[a] - o[a];
    r[a] = Range{std::min(w.lo[a], u.lbound(a + 1)), std::max(w.hi[a], u.ubound(a + 1))};
  }
  w.v.allocate(r[0], r[1], r[2], Range{1, g.nbpn}, Range{1, 3});
  w.v.fill(0.0);
  for (int c = 1; c <= 3; ++c)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int k = u.lbound(3); k <= u.ubound(3); ++k)
        for (int j = u.lbound(2); j <= u.ubound(2); ++j)
          for (int i = u.lbound(1); i <= u.ubound(1); ++i) w.v(i, j, k, ib, c) = u(i, j, k, ib, c);
  // Axis by axis, each plane carrying the whole window across the others,
  // so that the corners come from the diagonal neighbours. Along an axis
  // the planes travel in rounds, one process per round: round m carries
  // the cells of the process m - 1 places behind the sender (its own cells
  // first, then what it received the round before), with the ghost layer
  // of the domain's wall counted to the process at that wall; each round
  // moves only the planes the receiver's range still lacks. Every process
  // computes the same plan from global offsets, so the message lengths are
  // known on both sides.
  for (int a = 0; a < 3; ++a) {
    if (nn[a] <= 1) continue;
    auto rank_at = [&](int c) {
      return a == 0 ? g.nodeno(c, g.myyc, g.myzc, g.mybc)
                    : a == 1 ? g.nodeno(g.myxc, c, g.myzc, g.mybc) : g.nodeno(g.myxc, g.myyc, c, g.mybc);
    };
    const int myc = a == 0 ? g.myxc : a == 1 ? g.myyc : g.myzc;
    // Global planes [first, last] of round m from the process at offset
    // `from` to its neighbour at offset `to` (empty when first > last).
    auto plan = [&](int m, int from, int to, int& first, int& last) {
      first = 0;
      last = -1;
      if (to > from) {  // upwards: the cells of the process m - 1 places below the sender
        const int base = from - (m - 1) * n[a];
        if (base < 0) return;
        first = std::max(base == 0 ? -1 : base, to + range_lo(to));
        last = std::min(base + n[a] - 1, to - 1);
      } else {  // downwards: the cells of the process m - 1 places above it
        const int base = from + (m - 1) * n[a];
        if (base >= ntot[a]) return;
        first = base;
        last = std::min(base + n[a] == ntot[a] ? ntot[a] : base + n[a] - 1, to + range_hi(a, to));
      }
    };
    auto pack = [&](int gfirst, int glast, std::vector<double>& buf) {
      buf.clear();
      for (int c = 1; c <= 3; ++c)
        for (int ib = 1; ib <= g.nbpn; ++ib)
          for (int pl = gfirst; pl <= glast; ++pl)
            plane_points(w.v, a, pl - o[a], [&](int i, int j, int k) { buf.push_back(w.v(i, j, k, ib, c)); });
    };
    auto unpack = [&](int gfirst, int glast, const std::vector<double>& buf) {
      std::size_t m = 0;
      for (int c = 1; c <= 3; ++c)
        for (int ib = 1; ib <= g.nbpn; ++ib)
          for (int pl = gfirst; pl <= glast; ++pl)
            plane_points(w.v, a, pl - o[a], [&](int i, int j, int k) { w.v(i, j, k, ib, c) = buf[m++]; });
    };
    for (int round = 1; round < nn[a]; ++round) {
      // Towards plus (from this process to the next) and from the one
      // before; towards minus likewise.
      int pf = 0, pl = -1, qf = 0, ql = -1, mf = 0, ml = -1, rf = 0, rl = -1;
      if (!whi[a]) plan(round, o[a], o[a] + n[a], pf, pl);   // this process sends up
      if (!wlo[a]) plan(round, o[a] - n[a], o[a], qf, ql);   // the one below sends here
      if (!wlo[a]) plan(round, o[a], o[a] - n[a], mf, ml);   // this process sends down
      if (!whi[a]) plan(round, o[a] + n[a], o[a], rf, rl);   // the one above sends here
      std::vector<double> sp, sm, rp, rm;
      int req_from_minus = -1, req_from_plus = -1;
      const std::size_t per_plane = static_cast<std::size_t>(3 * g.nbpn) * plane_size(w.v, a);
      if (ql >= qf) {
        rm.resize(per_plane * static_cast<std::size_t>(ql - qf + 1));
        req_from_minus = irecv(rank_at(myc - 1) + tag_window_plus, rm.data(), static_cast<int>(rm.size() * sizeof(double)), g);
      }
      if (rl >= rf) {
        rp.resize(per_plane * static_cast<std::size_t>(rl - rf + 1));
        req_from_plus = irecv(rank_at(myc + 1) + tag_window_minus, rp.data(), static_cast<int>(rp.size() * sizeof(double)), g);
      }
      if (pl >= pf) {
        pack(pf, pl, sp);
        csend(g.me + tag_window_plus, sp.data(), static_cast<int>(sp.size() * sizeof(double)), rank_at(myc + 1), g);
      }
      if (ml >= mf) {
        pack(mf, ml, sm);
        csend(g.me + tag_window_minus, sm.data(), static_cast<int>(sm.size() * sizeof(double)), rank_at(myc - 1), g);
      }
      if (req_from_minus >= 0) {
        ORV_CHECK(msgwait(req_from_minus) == static_cast<int>(rm.size() * sizeof(double)),
                  "velocity planes message of the wrong length");
        unpack(qf, ql, rm);
      }
      if (req_from_plus >= 0) {
        ORV_CHECK(msgwait(req_from_plus) == static_cast<int>(rp.size() * sizeof(double)),
                  "velocity planes message of the wrong length");
        unpack(rf, rl, rp);
      }
    }
  }
  return w;
}

void v_i(double x, double y, double z, int b, const VelocityWindow& w, std::array<double, 3>& vi) {
  const Source s{w.v.view(), b, {w.lo[0], w.lo[1], w.lo[2]}, {w.hi[0], w.hi[1], w.hi[2]},
                 {w.wall_lo[0], w.wall_lo[1], w.wall_lo[2]}, {w.wall_hi[0], w.wall_hi[1], w.wall_hi[2]}};
  if (tracerstuff.tracers_interp2ord)
    rule2(s, x, y, z, vi);
  else
    rule1(s, x, y, z, vi);
}

double v_i_zonly(double x, double y, double z, const FView<const double, 4>& vz, int b, int ipos, int nx, int ny,
                 int nz) {
  const geominfo& g = grid.gl;
  const FArray<double, 2>& zl = grid.zl;
  const FArray<double, 2>& dzl = grid.dzl;
  const int ix = std::clamp(floor_cell(x - g.x0, grid.dx), 0, nx - 1);
  const int iy = std::clamp(floor_cell(y - g.y0, grid.dy), 0, ny - 1);
  int iz = 0;
  double di = 0;
  if (ipos == 0) {
    for (int k = 0; k < nz; ++k)
      if (zl(0, k) < z) iz = k;
    di = (z - zl(0, iz)) / (dzl(0, iz) + dzl(1, iz));
  } else if (ipos == 1) {
    iz = -1;
    for (int k = -1; k <= nz - 1; ++k)
      if (zl(1, k) < z) iz = k;
    di = (z - zl(1, iz)) / (dzl(1, iz) + dzl(0, iz + 1));
  } else {
    ORV_FAIL(local, "ERROR in v_i_zonly: invalid ipos");
  }
  if (z < 0) console::line(console::each, "v_i_zonly, z<0 :", ix, iy, iz);
  if (!(di >= -0.0001 && di <= 1.0001)) {
    const int ic = std::clamp(iz, -1, nz - 1);
    console::line(console::each_always, "v_i_z interpolation error", di);
    console::line(console::each_always, z, zl(1, ic), z - zl(1, ic), dzl(1, ic) + dzl(0, ic + 1), iz, ipos);
    ORV_FAIL_PRINTED(local);
  }
  return di * vz(ix, iy, iz + 1, b) + (1 - di) * vz(ix, iy, iz, b);
}

}  // namespace orv
