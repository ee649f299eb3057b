#include "stokes/momentum_residuals.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/halo_exchange.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv {

bool redblack_pass(bool redblack, int irb) { return redblack && (irb == 0 || irb == 1); }

namespace {

enum class Eq { x, y, z };

const char* routine_name(Eq e) {
  return e == Eq::x ? "res_xmom_OLDstyle" : e == Eq::y ? "res_ymom_OLDstyle" : "res_zmom_OLDstyle";
}

// Height of layer k and distance between the centres of layers k-1 and k.
inline double hgt(const geominfo& g, int k) { return g.dz(0, k) + g.dz(1, k); }
inline double cdist(const geominfo& g, int k) { return g.dz(1, k - 1) + g.dz(0, k); }

// Divergence estimate of compressible runs, div v = -(v . grad rho)/rho,
// from the two faces of each direction, on the cells this process owns;
// ghosts from the halo exchange (0 on closed domain sides).
View4 divergence_estimate(const CView5& u, const CView4& rho, const geominfo& g, int nx, int ny, int nz, int nb,
                          StokesScratch& scratch) {
  View4 divv = scratch.view(ScratchUse::divv, scalar_layout(nx, ny, nz, nb));
  divv.fill(0.0);
  const CView4 vx = component(u, 1), vy = component(u, 2), vz = component(u, 3);
  const bool sph = control.spherical;
  for (int b = 1; b <= nb; ++b)
    for (int k = 0; k < nz; ++k) {
      const double h = hgt(g, k);
      const double rc = g.rad(1, k);
      for (int j = 0; j < ny; ++j) {
        const int i0 = sph ? g.yy_ixmin(j) : 0, i1 = sph ? g.yy_ixmax(j) : nx - 1;
        for (int i = i0; i <= i1; ++i) {
          const double r0 = rho(i, j, k, b);
          double gx, gy, gz;
          if (sph) {
            const double sc = g.sinth(1, i);
            gx = (g.sinth(0, i) / sc * (r0 - rho(i - 1, j, k, b)) * vx(i, j, k, b) +
                  g.sinth(0, i + 1) / sc * (rho(i + 1, j, k, b) - r0) * vx(i + 1, j, k, b)) /
                 (rc * g.dx);
            gy = ((r0 - rho(i, j - 1, k, b)) * vy(i, j, k, b) + (rho(i, j + 1, k, b) - r0) * vy(i, j + 1, k, b)) /
                 (rc * sc * g.dy);
            gz = (g.rad(0, k) / rc * (r0 - rho(i, j, k - 1, b)) * vz(i, j, k, b) +
                  g.rad(0, k + 1) / rc * (rho(i, j, k + 1, b) - r0) * vz(i, j, k + 1, b)) /
                 h;
          } else {
            gx = ((r0 - rho(i - 1, j, k, b)) * vx(i, j, k, b) + (rho(i + 1, j, k, b) - r0) * vx(i + 1, j, k, b)) /
                 g.dx;
            gy = ((r0 - rho(i, j - 1, k, b)) * vy(i, j, k, b) + (rho(i, j + 1, k, b) - r0) * vy(i, j + 1, k, b)) /
                 g.dy;
            gz = ((r0 - rho(i, j, k - 1, b)) * vz(i, j, k, b) + (rho(i, j, k + 1, b) - r0) * vz(i, j, k + 1, b)) / h;
          }
          divv(i, j, k, b) = -(gx + gy + gz) / (2 * r0);
        }
      }
    }
  exchange_sides_scalar(divv, g);
  return divv;
}

// Everything one evaluation needs, fetched once per call.
struct Ctx {
  CView5 u, eta;
  CView4 vx, vy, vz, p, rhs;
  View4 res;
  CView4 divv;  // meaningful only when comp
  const geominfo& g;
  int nx, ny, nz, nb;
  bool comp;             // compressible divergence terms present
  double ax, ay, az;     // divergence coefficients
  double bt, bp, br;     // radial-velocity coefficients (spherical)
  bool colour;           // one red-black colour only
  int irb;
  int sxx, syy, szz, sxy, syx, sxz, szx, syz, szy;  // slot numbers
};

// ---------------------------------------------------------------- Cartesian
// One kernel serves the three equations: the residual of the velocity of
// direction D at its face combines, along D, the normal stresses of the two
// cells beside the face and the pressure difference between them and,
// across D in each transverse direction T, the shear stresses on the two
// edges beside the face (their velocity gradient along T and the cross
// derivative of the T velocity). x and y are uniformly spaced; z spacing
// varies by layer. Each row is walked with row pointers (fixed j, k,
// block), x innermost; a stride along a direction is 1 for x.

// Spacings of direction a around a point of the component of direction D
// in layer k: along D, the distance between the two cell centres beside the
// face (h) and the heights of those cells (lo, hi); across it, the width of
// the point's control volume (h) and the distances to its neighbours below
// and above (lo, hi).
struct Spacing {
  double h, lo, hi;
};
Spacing spacing(const geominfo& g, int a, int D, int k) {
  if (a == 0) return {g.dx, g.dx, g.dx};
  if (a == 1) return {g.dy, g.dy, g.dy};
  if (D == 2) return {cdist(g, k), hgt(g, k - 1), hgt(g, k)};
  return {hgt(g, k), cdist(g, k), cdist(g, k + 1)};
}

template <int D, bool Comp>
void cart_mom(const Ctx& c, double& rsq, double& rmax) {
  constexpr int T1 = (D + 1) % 3, T2 = (D + 2) % 3;
  const geominfo& g = c.g;
  const viscostuff_t& vs = viscostuff;
  const CView4 vel[3] = {c.vx, c.vy, c.vz};
  // Normal slot of D, edge slots of D across T1 and T2, diagonal slot.
  const int sn = D == 0 ? c.sxx : D == 1 ? c.syy : c.szz;
  const int edge[3][3] = {{0, c.sxy, c.sxz}, {c.syx, 0, c.syz}, {c.szx, c.szy, 0}};
  const int s1 = edge[D][T1], s2 = edge[D][T2];
  const int sd = D == 0 ? vs.exmom : D == 1 ? vs.eymom : vs.ezmom;
  const double ad = D == 0 ? c.ax : D == 1 ? c.ay : c.az;
  // Update set of the equation.
  const int i0 = D == 0 ? g.ixmin4xmom : 0, i1 = D == 0 ? g.ixmax4xmom : c.nx - 1;
  const int j0 = D == 1 ? g.iymin4ymom : 0, j1 = D == 1 ? g.iymax4ymom : c.ny - 1;
  const int k0 = D == 2 ? g.izmin4zmom : 0;
  for (int b = 1; b <= c.nb; ++b) {
    // Strides of the velocity-pressure fields (u) and of the cell fields
    // (viscosity, divergence) along x, y, z.
    const std::ptrdiff_t su[3] = {1, &c.vx(0, 1, 0, b) - &c.vx(0, 0, 0, b), &c.vx(0, 0, 1, b) - &c.vx(0, 0, 0, b)};
    const std::ptrdiff_t se[3] = {1, &c.eta(0, 1, 0, b, sn) - &c.eta(0, 0, 0, b, sn),
                                  &c.eta(0, 0, 1, b, sn) - &c.eta(0, 0, 0, b, sn)};
    const std::ptrdiff_t ud = su[D], u1 = su[T1], u2 = su[T2], ed = se[D], e1s = se[T1], e2s = se[T2];
    for (int k = k0; k < c.nz; ++k) {
      const Spacing a = spacing(g, D, D, k), t1 = spacing(g, T1, D, k), t2 = spacing(g, T2, D, k);
      const double am = 2 / (a.h * a.lo), ap = 2 / (a.h * a.hi), rp = 1 / a.h;
      const double t1m = 1 / (t1.h * t1.lo), t1p = 1 / (t1.h * t1.hi), c1 = 1 / (a.h * t1.h);
      const double t2m = 1 / (t2.h * t2.lo), t2p = 1 / (t2.h * t2.hi), c2 = 1 / (a.h * t2.h);
      for (int j = j0; j <= j1; ++j) {
        const double* v = &vel[D](0, j, k, b);
        const double* w1 = &vel[T1](0, j, k, b);
        const double* w2 = &vel[T2](0, j, k, b);
        const double* p = &c.p(0, j, k, b);
        const double* en = &c.eta(0, j, k, b, sn);
        const double* e1 = &c.eta(0, j, k, b, s1);
        const double* e2 = &c.eta(0, j, k, b, s2);
        const double* dg = &c.eta(0, j, k, b, sd);
        const double* f = &c.rhs(0, j, k, b);
        const double* dv = Comp ? &c.divv(0, j, k, b) : nullptr;
        double* r = &c.res(0, j, k, b);
        // Neighbours: minus and plus along D and across T1, T2; the
        // transverse velocities one step on along T and back along D.
        const double *vdm = v - ud, *vdp = v + ud, *v1m = v - u1, *v1p = v + u1, *v2m = v - u2, *v2p = v + u2;
        const double *w1p = w1 + u1, *w1pm = w1 + u1 - ud, *w1m = w1 - ud;
        const double *w2p = w2 + u2, *w2pm = w2 + u2 - ud, *w2m = w2 - ud;
        const double *pm = p - ud, *enm = en - ed, *e1p = e1 + e1s, *e2p = e2 + e2s;
        const double* dvm = Comp ? dv - ed : nullptr;
        const RowSpan s = row_span(i0, i1, g, j, k, c.colour, c.irb);
        for (int i = s.first; i <= s.last; i += s.step) {
          // An inactive point (zero diagonal: the vacuum above a free
          // surface) has no equation; its residual stays 0.
          if (dg[i] == 0) continue;
          double val = am * enm[i] * vdm[i] + ap * en[i] * vdp[i] + dg[i] * v[i] + t1m * e1[i] * v1m[i] +
                       t1p * e1p[i] * v1p[i] + t2m * e2[i] * v2m[i] + t2p * e2p[i] * v2p[i] +
                       c1 * (e1p[i] * (w1p[i] - w1pm[i]) - e1[i] * (w1[i] - w1m[i])) +
                       c2 * (e2p[i] * (w2p[i] - w2pm[i]) - e2[i] * (w2[i] - w2m[i])) - rp * (p[i] - pm[i]) - f[i];
          if constexpr (Comp) val -= rp * 2 * ad * (en[i] * dv[i] - enm[i] * dvm[i]);
          r[i] = val;
          rsq += val * val;
          raise_max(rmax, val);
        }
      }
    }
  }
}

// ---------------------------------------------------------------- spherical
// x colatitude, y longitude, z radius. Every stress is formed explicitly
// from the velocities; each residual combines the stresses of the cells and
// edges around its face.
struct Sph {
  const Ctx& c;
  const geominfo& g;
  double dt, dp;

  double divv(int i, int j, int k, int b) const { return c.comp ? c.divv(i, j, k, b) : 0.0; }
  double vrm(int i, int j, int k, int b) const { return 0.5 * (c.vz(i, j, k, b) + c.vz(i, j, k + 1, b)); }

  // Normal stresses at the centre of cell (i, j, k).
  double stt(int i, int j, int k, int b, int slot) const {
    const double rc = g.rad(1, k);
    return 2 * c.eta(i, j, k, b, slot) *
           ((c.vx(i + 1, j, k, b) - c.vx(i, j, k, b)) / (rc * dt) + c.bt * vrm(i, j, k, b) / rc -
            c.ax * divv(i, j, k, b));
  }
  double spp(int i, int j, int k, int b, int slot) const {
    const double rc = g.rad(1, k);
    const double vtm = 0.5 * (c.vx(i, j, k, b) + c.vx(i + 1, j, k, b));
    return 2 * c.eta(i, j, k, b, slot) *
           ((c.vy(i, j + 1, k, b) - c.vy(i, j, k, b)) / (rc * g.sinth(1, i) * dp) + c.bp * vrm(i, j, k, b) / rc +
            g.coth(1, i) * vtm / rc - c.ay * divv(i, j, k, b));
  }
  double srr(int i, int j, int k, int b, int slot) const {
    const double rc = g.rad(1, k);
    return 2 * c.eta(i, j, k, b, slot) *
           ((c.vz(i, j, k + 1, b) - c.vz(i, j, k, b)) / hgt(g, k) + c.br * vrm(i, j, k, b) / rc -
            c.az * divv(i, j, k, b));
  }
  // Shear stresses: on the edge of x-face i and y-face j in layer k ...
  double stp(int i, int j, int k, int b, int slot) const {
    const double rc = g.rad(1, k), sf = g.sinth(0, i);
    return c.eta(i, j, k, b, slot) *
           (sf * (c.vy(i, j, k, b) / g.sinth(1, i) - c.vy(i - 1, j, k, b) / g.sinth(1, i - 1)) / (rc * dt) +
            (c.vx(i, j, k, b) - c.vx(i, j - 1, k, b)) / (rc * sf * dp));
  }
  // ... of x-face i and z-face k in row j ...
  double str(int i, int j, int k, int b, int slot) const {
    const double rf = g.rad(0, k);
    return c.eta(i, j, k, b, slot) *
           (rf * (c.vx(i, j, k, b) / g.rad(1, k) - c.vx(i, j, k - 1, b) / g.rad(1, k - 1)) / cdist(g, k) +
            (c.vz(i, j, k, b) - c.vz(i - 1, j, k, b)) / (rf * dt));
  }
  // ... and of y-face j and z-face k in column i.
  double spr(int i, int j, int k, int b, int slot) const {
    const double rf = g.rad(0, k);
    return c.eta(i, j, k, b, slot) *
           (rf * (c.vy(i, j, k, b) / g.rad(1, k) - c.vy(i, j, k - 1, b) / g.rad(1, k - 1)) / cdist(g, k) +
            (c.vz(i, j, k, b) - c.vz(i, j - 1, k, b)) / (rf * g.sinth(1, i) * dp));
  }

  double xmom(int i, int j, int k, int b) const {
    const double rc = g.rad(1, k), sf = g.sinth(0, i);
    const double qm = g.rad(0, k) / rc, qp = g.rad(0, k + 1) / rc;
    const double strm = str(i, j, k, b, c.sxz), strp = str(i, j, k + 1, b, c.sxz);
    return (g.sinth(1, i) * stt(i, j, k, b, c.sxx) - g.sinth(1, i - 1) * stt(i - 1, j, k, b, c.sxx)) /
               (sf * rc * dt) -
           (c.p(i, j, k, b) - c.p(i - 1, j, k, b)) / (rc * dt) +
           (stp(i, j + 1, k, b, c.sxy) - stp(i, j, k, b, c.sxy)) / (rc * sf * dp) +
           (qp * qp * strp - qm * qm * strm) / hgt(g, k) +
           (strm + strp - g.coth(0, i) * (spp(i - 1, j, k, b, c.syy) + spp(i, j, k, b, c.syy))) / (2 * rc) -
           c.rhs(i, j, k, b);
  }
  double ymom(int i, int j, int k, int b) const {
    const double rc = g.rad(1, k), sc = g.sinth(1, i);
    const double qm = g.rad(0, k) / rc, qp = g.rad(0, k + 1) / rc;
    const double stpm = stp(i, j, k, b, c.syx), stpp = stp(i + 1, j, k, b, c.syx);
    const double sprm = spr(i, j, k, b, c.syz), sprp = spr(i, j, k + 1, b, c.syz);
    return (spp(i, j, k, b, c.syy) - spp(i, j - 1, k, b, c.syy) - (c.p(i, j, k, b) - c.p(i, j - 1, k, b))) /
               (rc * sc * dp) +
           (g.sinth(0, i + 1) * stpp - g.sinth(0, i) * stpm) / (sc * rc * dt) +
           (qp * qp * sprp - qm * qm * sprm) / hgt(g, k) + (g.coth(1, i) * (stpm + stpp) + sprm + sprp) / (2 * rc) -
           c.rhs(i, j, k, b);
  }
  double zmom(int i, int j, int k, int b) const {
    const double rf = g.rad(0, k), sc = g.sinth(1, i);
    const double qc = g.rad(1, k) / rf, qm = g.rad(1, k - 1) / rf;
    return (qc * qc * srr(i, j, k, b, c.szz) - qm * qm * srr(i, j, k - 1, b, c.szz) -
            (c.p(i, j, k, b) - c.p(i, j, k - 1, b))) /
               cdist(g, k) +
           (g.sinth(0, i + 1) * str(i + 1, j, k, b, c.szx) - g.sinth(0, i) * str(i, j, k, b, c.szx)) /
               (rf * sc * dt) +
           (spr(i, j + 1, k, b, c.szy) - spr(i, j, k, b, c.szy)) / (rf * sc * dp) -
           (stt(i, j, k - 1, b, c.sxx) + stt(i, j, k, b, c.sxx) + spp(i, j, k - 1, b, c.syy) +
            spp(i, j, k, b, c.syy)) /
               (2 * rf) -
           c.rhs(i, j, k, b);
  }
};

void sph_eval(Eq e, const Ctx& c, double& rsq, double& rmax) {
  const geominfo& g = c.g;
  const Sph s{c, g, g.dx, g.dy};
  // In the x equation the normal stresses are read with the x slots, in the
  // z equation with ett and epp, which are the same numbers as exx and eyy.
  for (int b = 1; b <= c.nb; ++b) {
    const int k0 = e == Eq::z ? g.izmin4zmom : 0;
    for (int k = k0; k < c.nz; ++k) {
      const int j0 = e == Eq::y ? g.iymin4ymom : 0, j1 = e == Eq::y ? g.iymax4ymom : c.ny - 1;
      for (int j = j0; j <= j1; ++j) {
        RowSpan span;
        if (e == Eq::x) {
          const int lo = std::max(g.ixmin4xmom, g.yy_ixmin(j));
          const int hi = std::min(g.ixmax4xmom, g.yy_ixmax(j) + (g.ixmax4xmom - (c.nx - 1)));
          span = row_span(lo, hi, g, j, k, c.colour, c.irb);
        } else if (e == Eq::y) {
          const int lo = std::min(g.yy_ixmin(j - 1), g.yy_ixmin(j));
          const int hi = std::max(g.yy_ixmax(j - 1), g.yy_ixmax(j));
          span = row_span(lo, hi, g, j, k, c.colour, c.irb);
        } else {
          span = row_span(g.yy_ixmin(j), g.yy_ixmax(j), g, j, k, c.colour, c.irb);
        }
        for (int i = span.first; i <= span.last; i += span.step) {
          const double v = e == Eq::x ? s.xmom(i, j, k, b) : e == Eq::y ? s.ymom(i, j, k, b) : s.zmom(i, j, k, b);
          c.res(i, j, k, b) = v;
          rsq += v * v;
          raise_max(rmax, v);
        }
      }
    }
  }
}

// Sum of squares of the residuals scaled by 6/(L^2 D) over the points
// just evaluated, D the diagonal slot; points with D = 0 add nothing.
double normalised_rsq(Eq e, const Ctx& c) {
  const geominfo& g = c.g;
  const double len = control.spherical ? g.dx * g.radmean : g.dx;
  const double scale = 6 / (len * len);
  const int sd = e == Eq::x ? viscostuff.exmom : e == Eq::y ? viscostuff.eymom : viscostuff.ezmom;
  // Points that were not evaluated hold 0 and add nothing either.
  const int k0 = e == Eq::z ? g.izmin4zmom : 0;
  const int j0 = e == Eq::y ? g.iymin4ymom : 0, j1 = e == Eq::y ? g.iymax4ymom : c.ny - 1;
  const int i0 = e == Eq::x ? g.ixmin4xmom : 0, i1 = e == Eq::x ? g.ixmax4xmom : c.nx - 1;
  double sum = 0;
  for (int b = 1; b <= c.nb; ++b)
    for (int k = k0; k < c.nz; ++k)
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          const double d = c.eta(i, j, k, b, sd);
          if (d == 0) continue;
          const double q = c.res(i, j, k, b) * scale / d;
          sum += q * q;
        }
  return sum;
}

void evaluate(Eq e, const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
              const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
              StokesScratch& scratch, const RelaxForm& form, bool clear_rest) {
  const iterpars_t& it = form.settings().iter;
  const double t0 = dclock();
  const char* name = routine_name(e);
  if (control.cylindrical) ORV_FAIL(collective, std::string("ERROR in ") + name + ": cylindrical not implemented");
  check_layout(u, vp_layout(nx, ny, nz, nb), name);
  check_layout(rhs, vp_component_layout(nx, ny, nz, nb), name);
  check_layout(res, vp_component_layout(nx, ny, nz, nb), name);
  check_visc_view(eta, nx, ny, nz, nb, name);
  if ((e == Eq::x && control.twod_yz) || (e == Eq::y && control.twod_xz)) {
    res.fill(0.0);
    return;
  }
  // The Cartesian kernels write every point of the update set when they
  // visit all colours: only the rest needs clearing, and not even that for
  // a sweep, which reads the points it evaluates only.
  if (control.spherical || redblack_pass(it.redblack, irb)) {
    res.fill(0.0);
  } else if (clear_rest) {
    const int i0 = e == Eq::x ? g.ixmin4xmom : 0, i1 = e == Eq::x ? g.ixmax4xmom : nx - 1;
    const int j0 = e == Eq::y ? g.iymin4ymom : 0, j1 = e == Eq::y ? g.iymax4ymom : ny - 1;
    const int k0 = e == Eq::z ? g.izmin4zmom : 0;
    clear_outside(res, i0, i1, j0, j1, k0, nz - 1);
  }

  const viscostuff_t& vs = viscostuff;
  Ctx c{u,
        eta,
        component(u, 1),
        component(u, 2),
        component(u, 3),
        component(u, 4),
        rhs,
        res,
        CView4(),
        g,
        nx,
        ny,
        nz,
        nb,
        control.compressible,
        0,
        0,
        0,
        1,
        1,
        0,
        redblack_pass(it.redblack, irb),
        irb,
        vs.exx,
        vs.eyy,
        vs.ezz,
        vs.exy,
        vs.eyx,
        vs.exz,
        vs.ezx,
        vs.eyz,
        vs.ezy};
  if (c.comp) {
    check_layout(rho, scalar_layout(nx, ny, nz, nb), name);
    c.divv = divergence_estimate(u, rho, g, nx, ny, nz, nb, scratch);
    anti_squeeze_divv_coeffs(c.ax, c.ay, c.az);
  }
  rsq = 0;
  rmax = 0;
  if (control.spherical) {
    anti_squeeze_vr_coeffs(c.bt, c.bp, c.br);
    sph_eval(e, c, rsq, rmax);
  } else if (c.comp) {
    e == Eq::x ? cart_mom<0, true>(c, rsq, rmax) : e == Eq::y ? cart_mom<1, true>(c, rsq, rmax)
                                                              : cart_mom<2, true>(c, rsq, rmax);
  } else {
    e == Eq::x ? cart_mom<0, false>(c, rsq, rmax) : e == Eq::y ? cart_mom<1, false>(c, rsq, rmax)
                                                               : cart_mom<2, false>(c, rsq, rmax);
  }
  if (it.normalize_res_by_eta) rsq = normalised_rsq(e, c);
  timing_add(e == Eq::x ? timing_t::xres : e == Eq::y ? timing_t::yres : timing_t::zres, t0);
}

}  // namespace

void res_xmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest) {
  evaluate(Eq::x, u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, irb, scratch, form, clear_rest);
}

void res_ymom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest) {
  evaluate(Eq::y, u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, irb, scratch, form, clear_rest);
}

void res_zmom_oldstyle(const CView5& u, const CView4& rho, const CView5& eta, const CView4& rhs, const geominfo& g,
                       const View4& res, int nx, int ny, int nz, int nb, double& rsq, double& rmax, int irb,
                       StokesScratch& scratch, const RelaxForm& form, bool clear_rest) {
  evaluate(Eq::z, u, rho, eta, rhs, g, res, nx, ny, nz, nb, rsq, rmax, irb, scratch, form, clear_rest);
}

}  // namespace orv
