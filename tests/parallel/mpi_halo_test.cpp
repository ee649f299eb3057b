// mpi-procs: 1 2 4 8
// Halo exchange on 1, 2, 4 and 8 processes: every ghost holds what its
// source cell holds (periodic sides, component selection, velocity layout,
// one-sided variants), and the Yin-Yang overlap fill reproduces smooth
// fields to second order with the same values whatever the process count.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/farray.hpp"
#include "halo_test_grid.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"

namespace orv {
namespace {

constexpr double sentinel = -12345.0;

int rank() { return mynode_global(); }

// Agreement of a test outcome over all processes.
bool all_true(bool ok, const geominfo& g) {
  int bad = ok ? 0 : 1;
  if (g.nnodes > 1) gisum(&bad, 1, g);
  return bad == 0;
}

using Field = FArray<double, 5>;

Field make_field(const geominfo& g, int xyghost, int nc) {
  return Field(Range{-1, g.nxpn + xyghost}, Range{-1, g.nypn + xyghost}, Range{-1, g.nzpn}, Range{1, g.nbpn},
               Range{1, nc});
}

// Value of global point (gx, gy, gz) of block gb, component ic.
double code(int gx, int gy, int gz, int gb, int ic) {
  return gx + 100.0 * gy + 10000.0 * gz + 1e6 * gb + 1e7 * ic;
}

int wrap(int i, int n) { return ((i % n) + n) % n; }

// ---------------------------------------------------------------- Cartesian

struct CartCase {
  bool xper, yper;
  int xyghost, nc, which;
  int nztot;  // 4: the processes split x and y; 16: up to four in z
};

// Value of the local point (ix, iy, iz), component ic, outside the owned
// cells of the process of rank r before an exchange: a different value on
// every process and at every point, so that a ghost shows where it came from.
double ghost_code(int r, int ix, int iy, int iz, int ic) {
  return -(1e8 * (r + 1) + (ix + 2) + 100.0 * (iy + 2) + 10000.0 * (iz + 2) + 1e6 * ic);
}

TEST(HaloExchange, EveryGhostHoldsItsSourceCell) {
  const CartCase cases[] = {
      {true, true, 0, 1, 1, 4},   {false, false, 0, 1, 1, 4}, {true, false, 1, 4, 5, 4},
      {false, true, 1, 4, 2, 4},  {true, true, 1, 4, 4, 4},   {true, true, 0, 3, 9, 4},
      {false, false, 0, 1, 1, 16}, {true, false, 1, 4, 3, 16},
  };
  for (const CartCase& c : cases) {
    testgrid::Shape s;
    s.nxtot = c.nztot == 4 ? 8 : 4;
    s.nytot = c.nztot == 4 ? 8 : 4;
    s.nztot = c.nztot;
    s.xper = c.xper;
    s.yper = c.yper;
    testgrid::build(s);
    const geominfo& g = grid.gl;
    const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, xg = c.xyghost;
    Field a = make_field(g, xg, c.nc);
    auto interior = [&](int ix, int iy, int iz) { return ix >= 0 && ix < nx && iy >= 0 && iy < ny && iz >= 0 && iz < nz; };
    for (int ic = 1; ic <= c.nc; ++ic)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + xg; ++iy)
          for (int ix = -1; ix <= nx + xg; ++ix)
            a(ix, iy, iz, 1, ic) =
                interior(ix, iy, iz) ? code(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, 0, ic) : ghost_code(g.me, ix, iy, iz, ic);

    exchange_sides(a, g, xg, c.which);

    // In each direction, ghost plane -1 / n is refreshed when it has a
    // neighbour there (or wraps): from that neighbour's plane n-1 / 0.
    // Every other index (owned, a wall's ghost, the extra velocity plane
    // n+1) comes from the process at the same position along it. A ghost
    // thus comes from the process offset by the refreshed directions, at
    // the point it holds there, ghost or not, as that process held it
    // before the exchange; the walls' ghosts are left to the wall rules.
    const int n[3] = {nx, ny, nz}, np[3] = {g.nnx, g.nny, g.nnz}, my[3] = {g.myxc, g.myyc, g.myzc};
    const bool lo_ok[3] = {!g.xmside || c.xper, !g.ymside || c.yper, !g.bot};
    const bool hi_ok[3] = {!g.xpside || c.xper, !g.ypside || c.yper, !g.top};
    int bad = 0;
    for (int ic = 1; ic <= c.nc; ++ic) {
      const bool selected = c.which > c.nc || ic == c.which;
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + xg; ++iy)
          for (int ix = -1; ix <= nx + xg; ++ix) {
            const int idx[3] = {ix, iy, iz};
            int at[3], coord[3], glob[3];
            bool moved = false;
            for (int d = 0; d < 3; ++d) {
              int o = 0;
              if (idx[d] == -1 && lo_ok[d]) o = -1;
              if (idx[d] == n[d] && hi_ok[d]) o = 1;
              moved = moved || o != 0;
              at[d] = o == -1 ? n[d] - 1 : o == 1 ? 0 : idx[d];
              coord[d] = wrap(my[d] + o, np[d]);
              glob[d] = (coord[d] * n[d]) + at[d];
            }
            double expect;
            const int src = g.nodeno(coord[0], coord[1], coord[2], g.mybc);
            if (interior(ix, iy, iz))
              expect = code(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, 0, ic);
            else if (!moved || !selected)
              expect = ghost_code(g.me, ix, iy, iz, ic);
            else if (interior(at[0], at[1], at[2]))
              expect = code(glob[0], glob[1], glob[2], 0, ic);
            else
              expect = ghost_code(src, at[0], at[1], at[2], ic);
            if (a(ix, iy, iz, 1, ic) != expect) ++bad;
          }
    }
    EXPECT_TRUE(all_true(bad == 0, g)) << "periodic " << c.xper << c.yper << " xyghost " << xg << " nc " << c.nc
                                       << " which " << c.which << " nztot " << c.nztot << ": " << bad
                                       << " wrong values on rank " << rank();
  }
}

TEST(HaloExchange, OneSidedVariantsRefreshOnePlane) {
  // A periodic 8 x 8 x 8 box, and a 4 x 4 x 16 column with walls (up to four
  // processes in z).
  for (const bool periodic : {true, false}) {
    testgrid::Shape s;
    s.nxtot = periodic ? 8 : 4;
    s.nytot = periodic ? 8 : 4;
    s.nztot = periodic ? 8 : 16;
    s.xper = periodic;
    s.yper = periodic;
    testgrid::build(s);
    const geominfo& g = grid.gl;
    const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
    using Fn = void (*)(FView<double, 4>, const geominfo&);
    struct Variant {
      const char* name;
      Fn fn;
      int dir, plane;  // the refreshed ghost plane
      bool from_neighbour;
    };
    const Variant variants[] = {
        {"xpside", exchange_xpside, 0, nx, periodic || !g.xpside},
        {"ypside", exchange_ypside, 1, ny, periodic || !g.ypside},
        {"zpside", exchange_zpside, 2, nz, !g.top},
        {"zmside", exchange_zmside, 2, -1, !g.bot},
    };
    for (const Variant& v : variants) {
      Field a = make_field(g, 0, 1);
      auto interior = [&](int ix, int iy, int iz) {
        return ix >= 0 && ix < nx && iy >= 0 && iy < ny && iz >= 0 && iz < nz;
      };
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix)
            a(ix, iy, iz, 1, 1) = interior(ix, iy, iz) ? code(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, 0, 1) : sentinel;
      v.fn(component(a.view(), 1), g);
      int bad = 0;
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny; ++iy)
          for (int ix = -1; ix <= nx; ++ix) {
            const int idx[3] = {ix, iy, iz};
            double expect = sentinel;
            if (interior(ix, iy, iz)) {
              expect = code(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, 0, 1);
            } else if (idx[v.dir] == v.plane && v.from_neighbour) {
              // Interior cells of the plane only.
              const int n[3] = {nx, ny, nz};
              bool inplane = true;
              for (int d = 0; d < 3; ++d)
                if (d != v.dir && (idx[d] < 0 || idx[d] >= n[d])) inplane = false;
              if (inplane)
                expect = code(wrap(g.ix0 + ix, s.nxtot), wrap(g.iy0 + iy, s.nytot), g.iz0 + iz, 0, 1);
            }
            if (a(ix, iy, iz, 1, 1) != expect) ++bad;
          }
      EXPECT_TRUE(all_true(bad == 0, g)) << v.name << " periodic " << periodic << ": " << bad
                                         << " wrong values on rank " << rank();
    }
  }
}

// ---------------------------------------------------------------- Yin-Yang

const double pi = std::numbers::pi;

// Global Cartesian position of the point at (theta, phi) of block gb's frame.
void position(int gb, double th, double ph, double p[3]) {
  const double f[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
  if (gb == 1) {
    p[0] = f[0], p[1] = f[1], p[2] = f[2];
  } else {  // the frame change (x, y, z) -> (-x, z, y) is its own inverse
    p[0] = -f[0], p[1] = f[2], p[2] = f[1];
  }
}

double smooth_scalar(int gb, double th, double ph, double r) {
  double p[3];
  position(gb, th, ph, p);
  return (1 + 0.25 * r) * (1.0 + 0.3 * p[0] + 0.5 * p[1] - 0.4 * p[2] + 0.6 * p[0] * p[1] - 0.3 * p[2] * p[2]);
}

// Rigid rotation about axis omega: colatitude (0) or longitude (1) component
// in block gb's frame.
double rotation(int gb, double th, double ph, double r, int comp) {
  const double om[3] = {0.3, -0.5, 0.8};
  double p[3];
  position(gb, th, ph, p);
  double v[3] = {om[1] * p[2] - om[2] * p[1], om[2] * p[0] - om[0] * p[2], om[0] * p[1] - om[1] * p[0]};
  if (gb == 2) {
    const double w[3] = {-v[0], v[2], v[1]};
    v[0] = w[0], v[1] = w[1], v[2] = w[2];
  }
  const double et[3] = {std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
  const double ep[3] = {-std::sin(ph), std::cos(ph), 0};
  const double* e = comp == 0 ? et : ep;
  return (1 + 0.25 * r) * (v[0] * e[0] + v[1] * e[1] + v[2] * e[2]);
}

// Exact value of component ic at global point (gx, gy, gz) of block gb:
// nc 1 a scalar at the centre; nc 4 the rotation (vx, vy on their faces),
// zero vz and a smooth pressure.
double yy_exact(int nc, int gx, int gy, int gz, int gb, int ic) {
  const double dx = grid.domain_width(1) / grid.nxtot, dy = grid.domain_width(2) / grid.nytot;
  const double thc = grid.theta0 + (gx + 0.5) * dx, phc = grid.phi0 + (gy + 0.5) * dy;
  if (nc == 1 || ic == 4) return smooth_scalar(gb, thc, phc, gz);
  if (ic == 1) return rotation(gb, grid.theta0 + gx * dx, phc, gz, 0);
  if (ic == 2) return rotation(gb, thc, grid.phi0 + gy * dy, gz, 1);
  return 0.0;
}

struct YYResult {
  double maxerr = 0;  // largest ghost error against the exact field
  int unfilled = 0;   // ghost points next to an owned cell left without a value
  int differ = 0;     // points that differ from the one-process result beyond rounding
};

// Fills a level's field with the exact values in the interior (the plus
// edge faces of the velocity included), runs one exchange and compares with
// the exact field and with the one-process result of the same grid.
YYResult run_yinyang(bool minoverlap, int nxtot, int nc) {
  testgrid::Shape s;
  s.yinyang = true;
  s.minoverlap = minoverlap;
  s.nxtot = nxtot;
  s.nytot = 3 * nxtot;
  s.nztot = 4;
  testgrid::build(s);
  const int xg = nc == 1 ? 0 : 1;
  // Points outside the interior start as garbage: finite (as in a real run,
  // where arrays start at zero) but far from the field, so that any ghost
  // value that leans on one shows as a large error.
  const double garbage = 1000.0;

  auto run = [&](const geominfo& g) {
    Field a = make_field(g, xg, nc);
    a.fill(garbage);
    for (int ic = 1; ic <= nc; ++ic)
      for (int ib = 1; ib <= g.nbpn; ++ib)
        for (int iz = 0; iz < g.nzpn; ++iz)
          for (int iy = 0; iy < g.nypn + ((nc > 1 && ic == 2 && g.ypside) ? 1 : 0); ++iy)
            for (int ix = 0; ix < g.nxpn + ((nc > 1 && ic == 1 && g.xpside) ? 1 : 0); ++ix)
              a(ix, iy, iz, ib, ic) = yy_exact(nc, g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, g.ib0 + ib, ic);
    exchange_sides(a, g, xg, nc + 1);
    return a;
  };
  geominfo g1;
  testgrid::build_whole(g1);
  const Field ref = run(g1);
  deallocate_geominfo(g1);
  const geominfo& g = grid.gl;
  const Field a = run(g);

  YYResult res;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  // Every layer, ghost layers included (a split in z passes the overlap
  // values on to the neighbour's ghost layer).
  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = -1; iz <= nz; ++iz)
        for (int iy = -1; iy <= ny + xg; ++iy)
          for (int ix = -1; ix <= nx + xg; ++ix) {
            const int gx = g.ix0 + ix, gy = g.iy0 + iy, gz = g.iz0 + iz, gb = g.ib0 + ib;
            const double v = a(ix, iy, iz, ib, ic);
            const double r = ref(gx, gy, gz, gb, ic);
            // The outermost velocity planes x = nx+1, y = ny+1 are not
            // exchanged between processes.
            const bool unexchanged = (ix == nx + 1 && !g.xpside) || (iy == ny + 1 && !g.ypside);
            if (!unexchanged && std::abs(v - r) > 1e-12) ++res.differ;
            // The velocity faces on the plus edges of a block are unknowns, not ghosts.
            const int xend = (nc > 1 && ic == 1 && g.xpside) ? nx + 1 : nx;
            const int yend = (nc > 1 && ic == 2 && g.ypside) ? ny + 1 : ny;
            const bool ghost = ix < 0 || ix >= xend || iy < 0 || iy >= yend;
            const bool inner_layer = iz >= 0 && iz < nz;
            if (ghost && inner_layer && v != garbage)
              res.maxerr = std::max(res.maxerr, std::abs(v - yy_exact(nc, gx, gy, gz, gb, ic)));
          }
  // Every ghost line the fill writes next to the owned cells of a block
  // edge holds a value (the first and last rows and columns of the block
  // are corner ghosts, which no stencil reads).
  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = 0; iz < g.nzpn; ++iz) {
        for (int iy = 0; iy < ny; ++iy)
          for (int side = 1; side <= 2; ++side) {
            if (side == 1 ? !g.xmside : !g.xpside) continue;
            const int kind = (nc == 1 || ic >= 3) ? 3 : ic;
            const int ix = g.ixghost(kind, side, iy);
            if (a(ix, iy, iz, ib, ic) == garbage) ++res.unfilled;
          }
        for (int ix = 0; ix < nx; ++ix)
          for (int side = 1; side <= 2; ++side) {
            if (side == 1 ? !g.ymside : !g.ypside) continue;
            const int kind = (nc == 1 || ic >= 3) ? 3 : ic;
            const int iy = g.iyghost(kind, side, ix);
            if (a(ix, iy, iz, ib, ic) == garbage) ++res.unfilled;
          }
      }
  int n[2] = {res.unfilled, res.differ};
  if (g.nnodes > 1) {
    gisum(n, 2, g);
    grhigh(&res.maxerr, 1, g);
  }
  res.unfilled = n[0];
  res.differ = n[1];
  return res;
}

TEST(YinYangFill, SecondOrderAndIndependentOfProcessCount) {
  for (bool minoverlap : {false, true}) {
    for (int nc : {1, 4}) {
      const YYResult coarse = run_yinyang(minoverlap, 16, nc);
      const YYResult fine = run_yinyang(minoverlap, 32, nc);
      const char* what = nc == 1 ? "scalar" : "rigid rotation";
      EXPECT_EQ(coarse.unfilled, 0) << what << " minoverlap " << minoverlap;
      EXPECT_EQ(fine.unfilled, 0) << what << " minoverlap " << minoverlap;
      EXPECT_EQ(coarse.differ, 0) << what << " minoverlap " << minoverlap;
      EXPECT_EQ(fine.differ, 0) << what << " minoverlap " << minoverlap;
      // Halving the spacing divides the error by about four.
      EXPECT_LT(coarse.maxerr, 0.02) << what;
      EXPECT_GT(coarse.maxerr / fine.maxerr, 3.0) << what << " minoverlap " << minoverlap << " errors "
                                                   << coarse.maxerr << " " << fine.maxerr;
    }
  }
}

}  // namespace
}  // namespace orv
