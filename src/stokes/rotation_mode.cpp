#include "stokes/rotation_mode.hpp"

#include <cmath>

#include "base/fatal.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

// The rotation vector c of block 1's frame seen in the frame of global
// block ibg: block 2's axes 1, 2, 3 are block 1's -1, 3, 2.
void block_frame(int ibg, const double c[3], double o[3]) {
  if (ibg == 2) {
    o[0] = -c[0];
    o[1] = c[2];
    o[2] = c[1];
  } else {
    o[0] = c[0];
    o[1] = c[1];
    o[2] = c[2];
  }
}

// Colatitude velocity of the rotation o (block frame) at an x face of radius
// r and cell-centre longitude phic; it does not depend on the colatitude.
inline double v_theta(const double o[3], double r, double cos_phic, double sin_phic) {
  return r * (o[1] * cos_phic - o[0] * sin_phic);
}

// Longitude velocity at a y face of longitude phif and the cell-centre
// colatitude (sine st, cosine ct).
inline double v_phi(const double o[3], double r, double st, double ct, double cos_phif, double sin_phif) {
  return r * (o[2] * st - ct * (o[0] * cos_phif + o[1] * sin_phif));
}

double face_longitude(const geominfo& g, int iy, double shift) { return (g.iy0 + iy + shift) * g.dy + grid.phi0; }

}  // namespace

bool shell_rotation_free() {
  if (!control.yinyang) return false;
  if (bcs.top_rigid || bcs.bot_rigid) return false;
  return !(control.cont_rafts && !contstuff.rafts_move);
}

void rotation_part(FView<const double, 5> r, const geominfo& g, double c[3]) {
  const int ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  // Gram matrix of the three rotations (upper triangle) and their products
  // with r, in one sum.
  double s[9] = {};
  static const double unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int ib = 1; ib <= nb; ++ib) {
    double o[3][3];
    for (int a = 0; a < 3; ++a) block_frame(g.ib0 + ib, unit[a], o[a]);
    for (int k = 0; k < nz; ++k) {
      const double rad = g.rad(1, k);
      for (int j = 0; j < ny; ++j) {
        const double phic = face_longitude(g, j, 0.5), phif = face_longitude(g, j, 0.0);
        const double cc = std::cos(phic), sc = std::sin(phic), cf = std::cos(phif), sf = std::sin(phif);
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
          const double st = g.sinth(1, i), ct = g.sinth(1, i) * g.coth(1, i), dv = g.dvol(i, j, k);
          double nx[3], ny_[3];
          for (int a = 0; a < 3; ++a) {
            nx[a] = v_theta(o[a], rad, cc, sc);
            ny_[a] = v_phi(o[a], rad, st, ct, cf, sf);
          }
          int m = 0;
          for (int a = 0; a < 3; ++a)
            for (int b = a; b < 3; ++b) s[m++] += dv * (nx[a] * nx[b] + ny_[a] * ny_[b]);
          for (int a = 0; a < 3; ++a) s[6 + a] += dv * (nx[a] * r(i, j, k, ib, 1) + ny_[a] * r(i, j, k, ib, 2));
        }
      }
    }
  }
  grsum(s, 9, g);
  // Solve the symmetric 3 x 3 system by Cholesky factorisation.
  const double G[3][3] = {{s[0], s[1], s[2]}, {s[1], s[3], s[4]}, {s[2], s[4], s[5]}};
  double L[3][3] = {};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b <= a; ++b) {
      double v = G[a][b];
      for (int q = 0; q < b; ++q) v -= L[a][q] * L[b][q];
      if (a == b) {
        ORV_CHECK(v > 0.0, "the three rotations are not independent on this grid");
        L[a][a] = std::sqrt(v);
      } else {
        L[a][b] = v / L[b][b];
      }
    }
  double y[3];
  for (int a = 0; a < 3; ++a) {
    double v = s[6 + a];
    for (int q = 0; q < a; ++q) v -= L[a][q] * y[q];
    y[a] = v / L[a][a];
  }
  for (int a = 2; a >= 0; --a) {
    double v = y[a];
    for (int q = a + 1; q < 3; ++q) v -= L[q][a] * c[q];
    c[a] = v / L[a][a];
  }
}

void add_rotation(FView<double, 5> f, const geominfo& g, const double c[3], double factor) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const double w[3] = {factor * c[0], factor * c[1], factor * c[2]};
  for (int ib = 1; ib <= nb; ++ib) {
    double o[3];
    block_frame(g.ib0 + ib, w, o);
    for (int k = -1; k <= nz; ++k) {
      const double rad = g.rad(1, k);
      for (int j = -1; j <= ny; ++j) {
        const double phic = face_longitude(g, j, 0.5), phif = face_longitude(g, j, 0.0);
        const double cc = std::cos(phic), sc = std::sin(phic), cf = std::cos(phif), sf = std::sin(phif);
        const double vth = v_theta(o, rad, cc, sc);
        for (int i = -1; i <= nx; ++i) {
          const double st = g.sinth(1, i), ct = g.sinth(1, i) * g.coth(1, i);
          f(i, j, k, ib, 1) += vth;
          f(i, j, k, ib, 2) += v_phi(o, rad, st, ct, cf, sf);
        }
      }
    }
  }
}

void remove_rotation_part(FView<double, 5> r, const geominfo& g) {
  double c[3];
  rotation_part(r, g, c);
  add_rotation(r, g, c, -1.0);
}

}  // namespace orv
