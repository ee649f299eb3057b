/*
 * Builds the stored stencils of one grid level, 17 coefficients per point and equation.
 * operator_stencils clears the array, copies the density and packs both with the grid into a Build
 * record that the steps share. The geometry step writes the base coefficients, the density steps
 * then modify them in place, and the pressure diagonal is formed last from the result. A zero
 * momentum diagonal marks a point without an equation, and later steps rely on that mark. A
 * separate start-up query gives the refusal text for shapes that have no stencils.
 */
#include "stokes/stencils.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/iterpars.hpp"
#include "state/viscostuff.hpp"
#include "stokes/stencil_build.hpp"
#include "base/console_lines.hpp"

namespace orv {

// Multiplies the shear viscosity of an edge on a side wall: 0 removes the shear stress there, 2
// doubles it because the wall is half a spacing from the tangential velocity point, 1 leaves it as
// it is.
double bc_eta_fac(char bc) {
  if (bc == 'r') return 0.0;
  if (bc == 'n') return 2.0;
  // Only the processes that hold this wall get here.
  if (bc == 'p' || bc == 's' || bc == 'l') ORV_FAIL(local, "ERROR: in stencil, side boundary condition not implemented");
  return 1.0;
}

// An empty text means no objection, which is also the answer when no stencils are to be stored. If
// both shapes are set, cylindrical is the one named.
std::string stencil_shape_refusal() {
  if (!iterpars.store_stencil) return "";
  const char* shape = control.cylindrical ? "cylindrical" : control.axisymmetric ? "axisymmetric" : nullptr;
  if (shape == nullptr) return "";
  return "ERROR: relax_kernel '" + iterpars.relax_kernel + "' needs stored operator stencils, which are not built " +
         "in the " + shape + " shape";
}

namespace stencil_build {

// The minus factors belong to the edge at the point's own index, the plus factors to the edge one
// further, hence the tests at nx-1, ny-1 and nz-1. Subdomain borders that are not walls keep 1,
// and a corner point can get several factors at once.
WallFactors wall_factors(const Build& s, int i, int j, int k) {
  WallFactors w;
  if (!s.include_bcs) return w;
  const geominfo& g = s.g;
  if (g.bot && k == 0) w.zm = bcs.bot_rigid ? 2 : 0;
  if (g.top && k == s.nz - 1) w.zp = bcs.top_rigid ? 2 : 0;
  if (g.xmside && i == 0) w.xm = bc_eta_fac(bcs.x_bc[0]);
  if (g.xpside && i == s.nx - 1) w.xp = bc_eta_fac(bcs.x_bc[1]);
  if (g.ymside && j == 0) w.ym = bc_eta_fac(bcs.y_bc[0]);
  if (g.ypside && j == s.ny - 1) w.yp = bc_eta_fac(bcs.y_bc[1]);
  return w;
}

namespace {

// Coefficients 3..17 of a momentum row from its six neighbour coefficients
// (4..9) and the two edge pairs of its cross terms: the diagonal is minus
// the sum of the neighbours; each cross pair is (+c, -c).
inline void momentum_row(double* c, double p, double c4, double c5, double c6, double c7, double c8, double c9,
                         double c10, double c12, double c14, double c16) {
  // The pressure pair is +p for the cell behind the face and -p for the cell at its own index,
  // which makes it minus the pressure gradient.
  c[0] = p;
  c[1] = -p;
  c[3] = c4, c[4] = c5, c[5] = c6, c[6] = c7, c[7] = c8, c[8] = c9;
  c[2] = -(c4 + c5 + c6 + c7 + c8 + c9);
  c[9] = c10, c[10] = -c10, c[11] = c12, c[12] = -c12;
  c[13] = c14, c[14] = -c14, c[15] = c16, c[16] = -c16;
}

}  // namespace

// The loops include nx, ny and nz because pressure_diagonal reads the momentum rows on the plus
// faces of the last cells. Rows whose viscosity slot is 0 are left at zero.
void cartesian_coefficients(const Build& s) {
  const geominfo& g = s.g;
  const viscostuff_t& v = viscostuff;
  const double d1x = 1 / g.dx, d1y = 1 / g.dy, d2x = d1x * d1x, d2y = d1y * d1y;
  const double xf = s.xfac, yf = s.yfac;
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k) {
      const int kp = std::min(k + 1, s.nz);
      // Horizontal momentum takes the vertical gradient over sk or skp and its divergence over h;
      // vertical momentum does the reverse. With viscosity 1, hm = 0.2, h = 0.1 and sk = 0.15, the
      // vz neighbours get 2/(0.2*0.15) = 66.7 below and 2/(0.1*0.15) = 133.3 above.
      const double h = hgt(g, k), hm = hgt(g, k - 1), sk = cdist(g, k), skp = cdist(g, k + 1);
      for (int j = 0; j <= s.ny; ++j) {
        const int jp = std::min(j + 1, s.ny);
        for (int i = 0; i <= s.nx; ++i) {
          const int ip = std::min(i + 1, s.nx);
          const WallFactors w = wall_factors(s, i, j, k);
          auto e = [&](int ii, int jj, int kk, int slot) { return s.eta(ii, jj, kk, b, slot); };
          if (e(i, j, k, v.exmom) != 0) {
            const double Ym = yf * w.ym * e(i, j, k, v.exy), Yp = yf * w.yp * e(i, jp, k, v.exy);
            const double Zm = w.zm * e(i, j, k, v.exz), Zp = w.zp * e(i, j, kp, v.exz);
            momentum_row(coefs(s, i, j, k, b, 1), d1x, 2 * xf * e(i - 1, j, k, v.exx) * d2x,
                         2 * xf * e(i, j, k, v.exx) * d2x, Ym * d2y, Yp * d2y, Zm / (h * sk), Zp / (h * skp),
                         Yp * d1x * d1y, -Ym * d1x * d1y, Zp * d1x / h, -Zm * d1x / h);
          }
          if (e(i, j, k, v.eymom) != 0) {
            const double Xm = xf * w.xm * e(i, j, k, v.eyx), Xp = xf * w.xp * e(ip, j, k, v.eyx);
            const double Zm = w.zm * e(i, j, k, v.eyz), Zp = w.zp * e(i, j, kp, v.eyz);
            momentum_row(coefs(s, i, j, k, b, 2), d1y, Xm * d2x, Xp * d2x, 2 * yf * e(i, j - 1, k, v.eyy) * d2y,
                         2 * yf * e(i, j, k, v.eyy) * d2y, Zm / (h * sk), Zp / (h * skp), Xp * d1x * d1y,
                         -Xm * d1x * d1y, Zp * d1y / h, -Zm * d1y / h);
          }
          if (e(i, j, k, v.ezmom) != 0) {
            const double Xm = xf * w.xm * e(i, j, k, v.ezx), Xp = xf * w.xp * e(ip, j, k, v.ezx);
            const double Ym = yf * w.ym * e(i, j, k, v.ezy), Yp = yf * w.yp * e(i, jp, k, v.ezy);
            momentum_row(coefs(s, i, j, k, b, 3), 1 / sk, Xm * d2x, Xp * d2x, Ym * d2y, Yp * d2y,
                         2 * e(i, j, k - 1, v.ezz) / (hm * sk), 2 * e(i, j, k, v.ezz) / (h * sk), Xp * d1x / sk,
                         -Xm * d1x / sk, Yp * d1y / sk, -Ym * d1y / sk);
          }
          // Plain divergence: dx = 0.25 gives -4 and 4 for the two x-faces. Coefficient 7 stays 0
          // until pressure_diagonal.
          if (e(i, j, k, v.exx) != 0) {
            double* c = coefs(s, i, j, k, b, 4);
            c[0] = -xf * d1x, c[1] = xf * d1x, c[2] = -yf * d1y, c[3] = yf * d1y, c[4] = -1 / h, c[5] = 1 / h;
          }
        }
      }
    }
}

}  // namespace stencil_build

namespace {

using namespace stencil_build;

// Before any coefficient is written: the folded walls support no moving or
// open top and bottom, and no cylindrical or axisymmetric shape.
void check_folded_walls() {
  if (bcs.spreading_centre || bcs.moving_top || bcs.moving_mantle || bcs.extension || bcs.top_permeable ||
      bcs.bot_permeable || bcs.forced_plates || control.cont_rafts)
    ORV_FAIL(collective, "ERROR in stencil: include_bcs + top/bot bc not implemented");
  if (control.cylindrical || control.axisymmetric)
    ORV_FAIL(collective, "ERROR in stencil: include_bcs + chosen geometry not implemented");
}

// Term of the pressure diagonal for one face: the face's continuity
// coefficient times the momentum coefficient with which the face's equation
// sees this cell's pressure, over that equation's diagonal. A face without
// an equation (zero diagonal) adds nothing, rather than 0/0.
inline double face_term(double ac, const double* m, int pc) { return m[2] != 0 ? ac * m[pc] / m[2] : 0.0; }

// Coefficient 7 of every active interior cell (cell-centre viscosity not
// zero), from the final coefficients.
void pressure_diagonal(const Build& s) {
  // For unit spacing and viscosity in 3-D away from walls, each face gives (-1)(-1)/(-8) = -0.125
  // and the cell -0.75. Cells end at nx-1, ny-1 and nz-1 since the plus faces are read one
  // further.
  const int sxx = viscostuff.exx;
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k < s.nz; ++k)
      for (int j = 0; j < s.ny; ++j)
        for (int i = 0; i < s.nx; ++i) {
          if (s.eta(i, j, k, b, sxx) == 0) continue;
          double* c = coefs(s, i, j, k, b, 4);
          // The cell is the second pressure of its minus faces (index 1) and the first pressure of
          // its plus faces (index 0).
          double d = face_term(c[0], coefs(s, i, j, k, b, 1), 1);
          d += face_term(c[1], coefs(s, i + 1, j, k, b, 1), 0);
          d += face_term(c[2], coefs(s, i, j, k, b, 2), 1);
          d += face_term(c[3], coefs(s, i, j + 1, k, b, 2), 0);
          d += face_term(c[4], coefs(s, i, j, k, b, 3), 1);
          d += face_term(c[5], coefs(s, i, j, k + 1, b, 3), 0);
          c[6] = d;
        }
}

}  // namespace

void operator_stencils(const CView5& eta, const CView4& rho_in, const geominfo& g, int nx, int ny, int nz, int nb,
                       bool include_bcs, double dt, const StencilView& a) {
  const double t0 = dclock();
  const char* name = "operator_stencils";
  check_layout(a, stencil_layout(nx, ny, nz, nb), name);
  check_layout(rho_in, scalar_layout(nx, ny, nz, nb), name);
  check_visc_view(eta, nx, ny, nz, nb, name);
  ORV_CHECK(g.nxpn == nx && g.nypn == ny && g.nzpn == nz && g.nbpn == nb, name, "sizes are not those of the grid");
  console::form("(a,4i5)",
                include_bcs ? "  Calculating operator stencils (incl. bcs), grid:"
                            : "  Calculating operator stencils (excl. bcs), grid:",
                nx, ny, nz, nb);
  // Needed because the geometry steps skip inactive points and the density steps add to or scale
  // what they find.
  a.fill(0.0);
  // A private copy, since prepare_density may overwrite values; the caller's density stays intact
  // for density_jump_terms.
  FArray<double, 4> rho(scalar_layout(nx, ny, nz, nb));
  {
    const double* src = rho_in.data();
    double* dst = rho.data();
    for (std::size_t q = 0; q < rho.size(); ++q) dst[q] = src[q];
  }
  const View4 rv = rho.view();
  const Build s{eta, rv, g, nx, ny, nz, nb, include_bcs, a, control.twod_yz ? 0.0 : 1.0, control.twod_xz ? 0.0 : 1.0};
  prepare_density(s);
  if (include_bcs) check_folded_walls();
  bool built = true;
  if (control.spherical) {
    spherical_coefficients(s);
  } else if (control.cylindrical) {
    // The coefficients stay 0 and the run goes on. With include_bcs, check_folded_walls has
    // already refused this shape.
    console::line(console::each_always, "STENCIL: cylindrical not implemented!!");
    built = false;
  } else if (control.axisymmetric) {
    console::line(console::each_always, "STENCIL: axisymmetric not implemented!!");
    built = false;
  } else {
    cartesian_coefficients(s);
  }
  if (built) {
    // The order matters: this step scales the continuity coefficients by the working density,
    // while density_jump_terms may overwrite that density with the caller's under an air layer.
    compressible_terms(s);
    density_jump_terms(s, rho_in, dt);
  }
  // Without coefficients the pressure diagonal stays 0 (the formula would
  // divide zero by zero).
  if (built) pressure_diagonal(s);
  timing_add(timing_t::stencil, t0);
}

}  // namespace orv
