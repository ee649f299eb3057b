#include "parallel/yinyang_fill.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_buffers.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/grid.hpp"

namespace orv {

namespace {

int ifloor(double x) { return static_cast<int>(std::floor(x)); }

// Interpolation, partner swap and placement of one side group.
// phi: true for the phi sides (y edges, lines along x), false for the theta
// sides (x edges, lines along y).
void fill_side_group(bool phi, const FView<double, 5>& a, const geominfo& g, int xyghost, const YYPartner& p, int ic0,
                     int ic1) {
  check_layout(a, halo_layout(g, xyghost, a.extent(5)), "exchange_sides");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn, nc = a.extent(5);
  if (nc != 1 && nc != 3 && nc != 4) ORV_FAIL(collective, "ERROR: yinyang in exchange_sides nc must be 1,3 or 4");
  const int nl = phi ? nx : ny;
  // The overlap buffer is the exchange's (the fill runs in every halo
  // exchange) and is cleared each time: entries that no interpolation
  // writes (sides this process does not own, source rows outside its cells)
  // travel and are placed as zeros, never as values of an earlier call.
  std::vector<double>& store = halo_buffers().overlap;
  const std::size_t nvalues = static_cast<std::size_t>(nc) * 2 * (nl + 2) * (nz + 2) * 2;
  if (store.size() < nvalues) store.resize(nvalues);
  const FView<double, 5> ai(store.data(), Range{1, nc}, Range{1, 2}, Range{-1, nl}, Range{-1, nz}, Range{1, 2});
  ai.fill(0.0);

  // 1. Interpolate the sides this process owns (slot ib from local block ib).
  if (phi)
    yinyang_interp_phisides(a, g, xyghost, ai);
  else
    yinyang_interp_thetasides(a, g, xyghost, ai);

  // 2. One block per process: swap slot 1 with the partner's slot 1.
  if (g.nnb == 2) {
    const std::size_t half = ai.size() / 2;
    const int nbytes = static_cast<int>(half * sizeof(double));
    const int got = csendrecv(g.me + it0_yy, ai.data(), nbytes, p.nnyy, p.nnyy + it0_yy, ai.data() + half, nbytes, g);
    if (got != nbytes)
      ORV_FAIL(local, "exchange_sides: Yin-Yang overlap message of " + std::to_string(got) + " bytes, expected " +
                  std::to_string(nbytes));
  }

  // 3. Place the other block's values into the ghost lines of each block.
  auto put = [&](int ix, int iy, int iz, int ib, int ic, double v) {
    if (ix < -1 || ix > nx + xyghost || iy < -1 || iy > ny + xyghost)
      ORV_FAIL(local, "exchange_sides: Yin-Yang ghost index outside the field: ix, iy = " + std::to_string(ix) + ", " + std::to_string(iy));
    a(ix, iy, iz, ib, ic) = v;
  };
  const bool minover = grid.yy_minoverlap;
  const bool vel = (nc == 3 || nc == 4);
  const bool own_m = phi ? g.ymside : g.xmside;
  const bool own_p = phi ? g.ypside : g.xpside;
  const int lmin = phi ? p.ixmin : p.iymin;
  const int lmax = phi ? p.ixmax : p.iymax;
  const FArray<int, 3>& ghost = phi ? g.iyghost : g.ixghost;
  const int nedge = phi ? ny : nx;  // plane index of the plus edge
  const int normal = phi ? 2 : 1;   // velocity component normal to the edge

  for (int ib = 1; ib <= nb; ++ib) {
    const int slot = 3 - ib;
    for (int side = 1; side <= 2; ++side) {
      if (side == 1 ? !own_m : !own_p) continue;
      const int bside = (side == 1) ? p.msidey : p.psidey;
      for (int iz = -1; iz <= nz; ++iz) {
        for (int il = lmin; il <= lmax; ++il) {
          for (int ic = ic0; ic <= ic1; ++ic) {
            int k;  // ghost index across the edge
            if (minover) {
              int kind = 3;
              if (vel && ic <= 2) kind = ic;
              k = ghost(kind, side, il);
            } else if (side == 1) {
              k = -1;
            } else {
              k = nedge;
              if (grid.xyplus1 && vel && ic == normal) k = nedge + 1;
            }
            const double v = ai(ic, bside, il, iz, slot);
            if (phi)
              put(il, k, iz, ib, ic, v);
            else
              put(k, il, iz, ib, ic, v);
          }
        }
      }
    }
  }
}

}  // namespace

void yinyang_interp_1side(FView<const double, 5> a, int xyghost, int nl, int side, FView<const int, 3> ixy0s,
                          FView<const int, 5> ixy0v, FView<const double, 4> wts, FView<const double, 6> wtv,
                          FView<double, 5> ai) {
  const int nx = a.ubound(1) - xyghost, ny = a.ubound(2) - xyghost, nz = a.ubound(3), nb = a.ubound(4);
  const int nc = a.extent(5);
  if (nc != 1 && nc != 3 && nc != 4) ORV_FAIL(collective, "yy_interp_1side: with yinyang nc must be 1, 3 or 4");
  const int ylo = -1, yhi = ny + xyghost;
  const int xlo = -1, xhi = nx + xyghost;
  auto clampy = [&](int y) { return std::clamp(y, ylo, yhi); };
  // The x indices of a stencil are not limited: they must lie in the field.
  auto checkx = [&](int x, int il) {
    if (x < xlo || x + 1 > xhi) {
      console::line(console::each_always, "ERROR ix in yy1side", il, x);
      ORV_FAIL(local, "yinyang_interp_1side: source x index outside the field");
    }
  };

  for (int ib = 1; ib <= nb; ++ib) {
    for (int iz = -1; iz <= nz; ++iz) {
      for (int il = -1; il <= nl; ++il) {
        const int ix2 = ixy0s(1, side, il);
        const int iy2 = ixy0s(2, side, il);
        // Cell-centred part: the scalar, or the pressure of a velocity-pressure field.
        if (nc == 1 || nc == 4) {
          if (ix2 < -1 || ix2 >= nx) {
            console::line(console::each_always, "ERROR ix in yy1side", il, ix2, iy2);
            ORV_FAIL(local, "ix2 err");
          }
          // A source row outside this process's cells belongs to another
          // process, which fills that ghost value.
          if (iy2 >= -1 && iy2 <= ny - 1) {
            ai(nc, side, il, iz, ib) = wts(side, 0, 0, il) * a(ix2, iy2, iz, ib, nc) +
                                       wts(side, 1, 0, il) * a(ix2 + 1, iy2, iz, ib, nc) +
                                       wts(side, 0, 1, il) * a(ix2, iy2 + 1, iz, ib, nc) +
                                       wts(side, 1, 1, il) * a(ix2 + 1, iy2 + 1, iz, ib, nc);
          }
        }
        // Velocity part: each horizontal component of the ghost's frame
        // combines both components of the other frame; the radial
        // component is interpolated like a scalar.
        if (nc == 3 || nc == 4) {
          for (int m = 1; m <= 2; ++m) {
            double s = 0;
            for (int k = 1; k <= 2; ++k) {
              const int x0 = ixy0v(1, side, m, k, il);
              const int y0 = ixy0v(2, side, m, k, il);
              checkx(x0, il);
              for (int db = 0; db <= 1; ++db)
                for (int da = 0; da <= 1; ++da)
                  s += wtv(side, m, k, da, db, il) * a(x0 + da, clampy(y0 + db), iz, ib, k);
            }
            ai(m, side, il, iz, ib) = s;
          }
          checkx(ix2, il);
          double s = 0;
          for (int db = 0; db <= 1; ++db)
            for (int da = 0; da <= 1; ++da) s += wts(side, da, db, il) * a(ix2 + da, clampy(iy2 + db), iz, ib, 3);
          ai(3, side, il, iz, ib) = s;
        }
      }
    }
  }
}

void yinyang_interp_phisides(FView<const double, 5> a, const geominfo& g, int xyghost, FView<double, 5> aiy) {
  check_layout(a, halo_layout(g, xyghost, a.extent(5)), "yinyang_interp_phisides");
  for (int side = 1; side <= 2; ++side) {
    if (side == 1 ? !g.ymside : !g.ypside) continue;
    yinyang_interp_1side(a, xyghost, g.nxpn, side, g.ixy0s_y, g.ixy0v_y, g.wts_y, g.wtv_y, aiy);
  }
}

void yinyang_interp_thetasides(FView<const double, 5> a, const geominfo& g, int xyghost, FView<double, 5> aix) {
  check_layout(a, halo_layout(g, xyghost, a.extent(5)), "yinyang_interp_thetasides");
  for (int side = 1; side <= 2; ++side) {
    if (side == 1 ? !g.xmside : !g.xpside) continue;
    yinyang_interp_1side(a, xyghost, g.nypn, side, g.ixy0s_x, g.ixy0v_x, g.wts_x, g.wtv_x, aix);
  }
}

YYPartner yinyang_partner(const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn;
  YYPartner p;
  if (g.nnb == 2) {
    if (g.nnx == 1 && g.nny == 1) {
      p.nnyy = g.nodeno(g.myxc, g.myyc, g.myzc, 1 - g.mybc);
    } else if (g.nnx == 2 && g.nny == 2) {
      if (g.myxc != g.myyc) {
        p.nnyy = g.nodeno(g.myxc, g.myyc, g.myzc, 1 - g.mybc);
      } else {
        p.nnyy = g.nodeno(1 - g.myxc, 1 - g.myyc, g.myzc, 1 - g.mybc);
        p.msidey = 2;
        p.psidey = 1;
      }
    } else {
      ORV_FAIL(collective, "ERROR: yin-yang parallelization only works with 1x1 or 2x2 xy split");
    }
  }
  p.ixmin = g.xmside ? -1 : 0;
  p.ixmax = g.xpside ? nx : nx - 1;
  p.iymin = g.ymside ? -1 : 0;
  p.iymax = g.ypside ? ny : ny - 1;
  return p;
}

void yinyang_fill_phisides(FView<double, 5> a, const geominfo& g, int xyghost, const YYPartner& p, int ic0, int ic1) {
  fill_side_group(true, a, g, xyghost, p, ic0, ic1);
}

void yinyang_fill_thetasides(FView<double, 5> a, const geominfo& g, int xyghost, const YYPartner& p, int ic0,
                             int ic1) {
  fill_side_group(false, a, g, xyghost, p, ic0, ic1);
}

void yinyang_ghost_components(int nc, int which, int& ic0, int& ic1) {
  if (which > nc) {
    ic0 = 1;
    ic1 = nc;
  } else if (nc >= 3 && which <= 2) {
    ic0 = 1;
    ic1 = 2;
  } else {
    ic0 = ic1 = which;
  }
}

namespace {

// Fractional cell-centre indices in block 3-ig of the centre of cell
// (ix, iy) of block ig, and the positions involved.
struct CentreMap {
  double th, ph, th1, ph1, xc, yc;
  int ixm, iym;
};

CentreMap map_centre(int ix, int iy, int nx, int ny) {
  const double dx = grid.domain_width(1) / nx;
  const double dy = grid.domain_width(2) / ny;
  CentreMap m;
  m.th = (ix + 0.5) * dx + grid.theta0;
  m.ph = (iy + 0.5) * dy + grid.phi0;
  yintoyang(m.th, m.ph, m.th1, m.ph1);
  m.xc = (m.th1 - grid.theta0) / dx - 0.5;
  m.yc = (m.ph1 - grid.phi0) / dy - 0.5;
  m.ixm = ifloor(m.xc);
  m.iym = ifloor(m.yc);
  return m;
}

// Reports a source cell outside the other block and ends the run.
[[noreturn]] void centre_out_of_block(const char* who, const CentreMap& m, int ix, int iy, int iz, int nx,
                                      int ny) {
  const double dx = grid.domain_width(1) / nx;
  const double dy = grid.domain_width(2) / ny;
  const std::string w(who);
  if (m.ixm < 0 || m.ixm > nx - 2) console::line(console::each_always, "ERROR " + w + " ixm=", m.ixm);
  if (m.iym < 0 || m.iym > ny - 2) console::line(console::each_always, "ERROR " + w + " iym=", m.iym);
  console::line(console::each_always, "ix,iy,iz:", ix, iy, iz);
  console::line(console::each_always, "theta1,phi1:", m.th, m.ph);
  console::line(console::each_always, "theta2,phi2:", m.th1, m.ph1);
  console::line(console::each_always, "xc,yc:", m.xc, m.yc);
  console::line(console::each_always, "dx,dy:", dx, dy);
  ORV_FAIL(local, w + ": source cell outside the other block");
}

}  // namespace

namespace {

// Both blocks of a one-process Yin-Yang field, ghosts from -1.
template <class V>
void check_both_blocks(const V& a, const char* routine) {
  ORV_CHECK(a.lbound(1) == -1 && a.lbound(2) == -1 && a.lbound(3) == -1 && a.lbound(4) == 1 && a.ubound(4) == 2,
            routine, "field bounds " + layout_text(a.bounds()) + ", expected both blocks from -1");
}

}  // namespace

double a_yintoyang(int ix, int iy, int iz, int ig, FView<const double, 4> a) {
  if (numnodes_global() > 1) ORV_FAIL(local, "a_yintoyang:not parallelised");
  check_both_blocks(a, "a_yintoyang");
  const int nx = a.ubound(1), ny = a.ubound(2);
  const CentreMap m = map_centre(ix, iy, nx, ny);
  if (m.ixm < 0 || m.ixm > nx - 2 || m.iym < 0 || m.iym > ny - 2)
    centre_out_of_block("a_yintoyang", m, ix, iy, iz, nx, ny);
  const int ib = 3 - ig;
  const double fx = m.xc - m.ixm, fy = m.yc - m.iym;
  return (1 - fx) * (1 - fy) * a(m.ixm, m.iym, iz, ib) + fx * (1 - fy) * a(m.ixm + 1, m.iym, iz, ib) +
         (1 - fx) * fy * a(m.ixm, m.iym + 1, iz, ib) + fx * fy * a(m.ixm + 1, m.iym + 1, iz, ib);
}

void v_yintoyang(int ix, int iy, int iz, int ig, FView<const double, 5> v, double vyin[3]) {
  if (numnodes_global() > 1) ORV_FAIL(local, "a_yintoyang:not parallelised");
  check_both_blocks(v, "v_yintoyang");
  const int nx = v.ubound(1) - 1, ny = v.ubound(2) - 1, nz = v.ubound(3);
  const double dx = grid.domain_width(1) / nx;
  const double dy = grid.domain_width(2) / ny;
  const double th0 = grid.theta0, ph0 = grid.phi0;
  const int ib = 3 - ig;
  double vi[2];

  // vx point.
  {
    const double th = ix * dx + th0, ph = (iy + 0.5) * dy + ph0;
    double th1, ph1;
    yintoyang(th, ph, th1, ph1);
    v_hinterp(th1 - th0, ph1 - ph0, iz, v, ib, nx, ny, nz, dx, dy, vi);
    vyin[0] = -std::sin(ph) * std::sin(ph1) * vi[0] - (std::cos(ph1) / std::sin(th)) * vi[1];
  }
  // vy point.
  {
    const double th = (ix + 0.5) * dx + th0, ph = iy * dy + ph0;
    double th1, ph1;
    yintoyang(th, ph, th1, ph1);
    v_hinterp(th1 - th0, ph1 - ph0, iz, v, ib, nx, ny, nz, dx, dy, vi);
    vyin[1] = (std::cos(ph1) / std::sin(th)) * vi[0] - std::sin(ph) * std::sin(ph1) * vi[1];
  }
  // vz at the cell centre.
  {
    const CentreMap m = map_centre(ix, iy, nx, ny);
    if (m.ixm < 0 || m.ixm > nx - 2 || m.iym < 0 || m.iym > ny - 2)
      centre_out_of_block("v_yintoyang", m, ix, iy, iz, nx, ny);
    const double fx = m.xc - m.ixm, fy = m.yc - m.iym;
    vyin[2] = (1 - fx) * (1 - fy) * v(m.ixm, m.iym, iz, ib, 3) + fx * (1 - fy) * v(m.ixm + 1, m.iym, iz, ib, 3) +
              (1 - fx) * fy * v(m.ixm, m.iym + 1, iz, ib, 3) + fx * fy * v(m.ixm + 1, m.iym + 1, iz, ib, 3);
  }
}

}  // namespace orv
