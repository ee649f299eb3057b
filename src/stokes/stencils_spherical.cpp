// Stencil coefficients of the spherical shapes (annulus, patch, each
// Yin-Yang block): x is the colatitude, y the longitude, z the radius.
#include <algorithm>

#include "parallel/global_grid.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "state/viscostuff.hpp"
#include "stokes/stencil_build.hpp"

namespace orv::stencil_build {

// Walks the faces and cells 0..n of each block and writes the four rows of a point one after
// another, each only where its viscosity slot is non-zero. A skipped row keeps what the array held
// on entry, so the array must already be zero there for coefficient 3 to mark the point inactive.
// The coefficients follow from the stress divergence in spherical form, which adds curvature terms
// to the plain differences.
void spherical_coefficients(const Build& s) {
  const geominfo& g = s.g;
  const viscostuff_t& v = viscostuff;
  const double d1t = 1 / g.dx, d1p = 1 / g.dy;
  const double xf = s.xfac, yf = s.yfac;
  double vrc_t = 0, vrc_p = 1, vrc_r = 0;
  anti_squeeze_vr_coeffs(vrc_t, vrc_p, vrc_r);
  const double vp = vrc_p;
  // vr moves part of the vertical velocity's share between the strain rates of the z momentum: the
  // radial one gains 2*vr*v/r and the two tangential ones together lose as much, so their sum is
  // unchanged. At 0 the plain form remains.
  const double vr = grid.anti_squeeze ? 0.5 * vrc_r : 0.0;
  for (int b = 1; b <= s.nb; ++b)
    for (int k = 0; k <= s.nz; ++k) {
      // The loop runs to nz, where k + 1 would lie past the last viscosity layer; the clamp
      // repeats layer nz there. jp and ip do the same in y and x.
      const int kp = std::min(k + 1, s.nz);
      const double h = hgt(g, k), hm = hgt(g, k - 1), sk = cdist(g, k), skp = cdist(g, k + 1);
      const double rc = g.rad(1, k), rcm = g.rad(1, k - 1), rcp = g.rad(1, kp);
      const double rw = g.rad(0, k), rwp = g.rad(0, kp);
      const double rc2 = rc * rc, rw2 = rw * rw;
      // Weights of the shear stress on the upper and lower face of a layer. The first part is the
      // difference of r*r*stress across the layer, the half is the extra stress/r term, taken as
      // the mean of both faces; this is why it enters um with the opposite sign.
      const double up = rwp * rwp / (rc * h) + 0.5, um = rw2 / (rc * h) - 0.5;
      const double rm = 0.5 * (rw + rwp);
      for (int j = 0; j <= s.ny; ++j) {
        const int jp = std::min(j + 1, s.ny);
        for (int i = 0; i <= s.nx; ++i) {
          const int ip = std::min(i + 1, s.nx);
          const double sf = g.sinth(0, i), sfp = g.sinth(0, ip), cf = g.coth(0, i);
          const double sc = g.sinth(1, i), scm = g.sinth(1, i - 1), cc = g.coth(1, i), ccm = g.coth(1, i - 1);
          WallFactors w = wall_factors(s, i, j, k);
          // The rigid top and bottom weigh the edge by the radii of the two
          // layers it joins instead of 2.
          if (s.include_bcs && g.bot && k == 0) w.zm = bcs.bot_rigid ? (1 / rcm + 1 / rc) * rc : 0.0;
          // A wall at rest halfway between the layers means a ghost value of -v. The shear acts on
          // v/r, so v/rc - (-v)/rcp gives 1/rc + 1/rcp, and the factor rc cancels one of the two
          // 1/rc of the diagonal. With rc = 2 and rcp = 2.1 the factor is 1.952.
          if (s.include_bcs && g.top && k == s.nz - 1) w.zp = bcs.top_rigid ? (1 / rcp + 1 / rc) * rc : 0.0;
          auto e = [&](int ii, int jj, int kk, int slot) { return s.eta(ii, jj, kk, b, slot); };

          if (e(i, j, k, v.exmom) != 0) {
            // The normal stresses sit in the two cells beside the face, i and i - 1; the shear
            // stresses below sit on its four edges and carry the wall factors.
            const double Ett = e(i, j, k, v.ett), Ettm = e(i - 1, j, k, v.ett);
            const double Epp = e(i, j, k, v.epp), Eppm = e(i - 1, j, k, v.epp);
            const double Tp = w.zp * e(i, j, kp, v.etr), Tm = w.zm * e(i, j, k, v.etr);
            const double Pp = yf * w.yp * e(i, jp, k, v.etp), Pm = yf * w.ym * e(i, j, k, v.etp);
            double* c = coefs(s, i, j, k, b, 1);
            c[0] = d1t / rc;
            c[1] = -d1t / rc;
            // The second term is the hoop stress: vx*cot at the cell is the mean of its two faces
            // and the stress at the face the mean of its two cells, so the factor 2 of the normal
            // stress becomes 0.5.
            c[3] = (2 * xf * Ettm * scm * d1t * d1t / sf - 0.5 * xf * Eppm * ccm * cf) / rc2;
            c[4] = (2 * xf * Ett * sc * d1t * d1t / sf - 0.5 * xf * Epp * cc * cf) / rc2;
            c[5] = Pm * d1p * d1p / (sf * sf * rc2);
            c[6] = Pp * d1p * d1p / (sf * sf * rc2);
            // The radial shear is that of v/r, so the neighbour is divided by its own radius. A
            // velocity proportional to r then gives no shear: this term times rcm cancels its
            // share of the diagonal times rc.
            c[7] = Tm * rw * um / (rc * rcm * sk);
            c[8] = Tp * rwp * up / (rc * rcp * skp);
            // Collects what the six neighbours' stresses take from the point itself. The cotangent
            // part has the same sign as in the neighbours, so the own-component coefficients do
            // not sum to zero.
            c[2] = -(0.5 * xf * cf * (Epp * cc + Eppm * ccm) + 2 * xf * (Ett * sc + Ettm * scm) * d1t * d1t / sf +
                     Tp * rwp * up / skp + Tm * rw * um / sk + (Pm + Pp) * d1p * d1p / (sf * sf)) /
                   rc2;
            // Each vy is divided by the sine at its own colatitude, because the shear acts on
            // vy/sin. A vy proportional to the sine, a turn about the axis, therefore leaves no
            // shear between i - 1 and i.
            c[9] = (Pp * d1p * d1t / sc - xf * Epp * cf * d1p / sc) / rc2;
            c[10] = (-Pp * d1p * d1t / scm - xf * Eppm * cf * d1p / scm) / rc2;
            c[11] = (xf * Epp * cf * d1p / sc - Pm * d1p * d1t / sc) / rc2;
            c[12] = (xf * Eppm * cf * d1p / scm + Pm * d1p * d1t / scm) / rc2;
            // Three shares of vz: the edge shear, then vz/r in the two tangential normal stresses.
            // The last two use the mean of the faces k and k + 1 and so appear alike in the
            // coefficient of the lower face.
            c[13] = (Tp * up * d1t / rwp + xf * Ett * sc * d1t / (rc * sf) - 0.5 * xf * Epp * cf / rc) / rc;
            c[14] = (-Tp * up * d1t / rwp - xf * Ettm * scm * d1t / (rc * sf) - 0.5 * xf * Eppm * cf / rc) / rc;
            c[15] = (xf * Ett * sc * d1t / (rc * sf) - Tm * um * d1t / rw - 0.5 * xf * Epp * cf / rc) / rc;
            c[16] = (Tm * um * d1t / rw - xf * Ettm * scm * d1t / (rc * sf) - 0.5 * xf * Eppm * cf / rc) / rc;
          }

          if (e(i, j, k, v.eymom) != 0) {
            const double Epp = e(i, j, k, v.epp), Eppm = e(i, j - 1, k, v.epp);
            const double Lp = xf * w.xp * e(ip, j, k, v.ept), Lm = xf * w.xm * e(i, j, k, v.ept);
            const double Tp = w.zp * e(i, j, kp, v.epr), Tm = w.zm * e(i, j, k, v.epr);
            const double scp = g.sinth(1, ip);
            // The counterpart of up and um in colatitude: the difference of sin*stress across the
            // cell, plus the cotangent times the mean stress of both edges.
            const double lp = sfp * d1t / sc + 0.5 * cc, lm = sf * d1t / sc - 0.5 * cc;
            // These equal up*rc/rwp and um*rc/rw, so a change to one pair must be made in the
            // other. With rw = 1, rwp = 2, h = 1 and rc = 1.5, up is 3.1667 and tp is 2.375.
            const double tp = rwp / h + 0.5 * rc / rwp, tm = rw / h - 0.5 * rc / rw;
            const double q = d1p / (rc2 * sc);
            double* c = coefs(s, i, j, k, b, 2);
            c[0] = d1p / (rc * sc);
            c[1] = -d1p / (rc * sc);
            c[3] = Lm * sf * d1t * lm / (scm * rc2);
            c[4] = Lp * sfp * d1t * lp / (scp * rc2);
            c[5] = 2 * yf * Eppm * d1p * d1p / (sc * sc * rc2);
            c[6] = 2 * yf * Epp * d1p * d1p / (sc * sc * rc2);
            c[7] = Tm * rw * um / (rc * rcm * sk);
            c[8] = Tp * rwp * up / (rc * rcp * skp);
            c[2] = -((Lp * sfp * lp + Lm * sf * lm) * d1t / sc + Tp * rwp * up / skp + Tm * rw * um / sk +
                     2 * yf * (Epp + Eppm) * d1p * d1p / (sc * sc)) /
                   rc2;
            // The bracket is lp/sfp written out. The second term is the vx*cot share of the normal
            // stress in longitude, which differs between the cells j and j - 1.
            c[9] = (Lp * (0.5 * cc / sfp + d1t / sc) + yf * Epp * cc / sc) * d1p / rc2;
            c[10] = -(Lp * (0.5 * cc / sfp + d1t / sc) + yf * Eppm * cc / sc) * d1p / rc2;
            c[11] = (yf * Epp * cc / sc - Lm * (d1t / sc - 0.5 * cc / sf)) * d1p / rc2;
            c[12] = (Lm * (d1t / sc - 0.5 * cc / sf) - yf * Eppm * cc / sc) * d1p / rc2;
            c[13] = (vp * yf * Epp + Tp * tp) * q;
            c[14] = -(Tp * tp + vp * yf * Eppm) * q;
            c[15] = -(Tm * tm - vp * yf * Epp) * q;
            c[16] = (Tm * tm - vp * yf * Eppm) * q;
          }

          if (e(i, j, k, v.ezmom) != 0) {
            const double Err = e(i, j, k, v.err), Errm = e(i, j, k - 1, v.err);
            const double Xm = xf * w.xm * e(i, j, k, v.ert), Xp = xf * w.xp * e(ip, j, k, v.ert);
            const double Ym = yf * w.ym * e(i, j, k, v.erp), Yp = yf * w.yp * e(i, jp, k, v.erp);
            double* c = coefs(s, i, j, k, b, 3);
            c[0] = 1 / sk;
            c[1] = -1 / sk;
            c[3] = Xm * sf * d1t * d1t / (sc * rw2);
            c[4] = Xp * sfp * d1t * d1t / (sc * rw2);
            c[5] = Ym * d1p * d1p / (sc * sc * rw2);
            c[6] = Yp * d1p * d1p / (sc * sc * rw2);
            // The first part is the radial normal stress of cell k - 1, weighted by r*r; the
            // second is the pull of the two tangential stresses towards the centre, averaged over
            // the cells on both sides of the face.
            c[7] = Errm * (2 * rcm * rcm * (1 / hm - vr / rcm) / (sk * rw2) - (1 - vr) / (rcm * rw));
            c[8] = Err * (2 * rc2 * (1 / h + vr / rc) / (sk * rw2) - (1 - vr) / (rc * rw));
            c[2] = -(2 * (rc2 * Err * (1 / h - vr / rc) + rcm * rcm * Errm * (1 / hm + vr / rcm)) / sk +
                     (Xm * sf + Xp * sfp) * d1t * d1t / sc + (Ym + Yp) * d1p * d1p / (sc * sc)) /
                       rw2 -
                   (1 - vr) * (Err / rc + Errm / rcm) / rw;
            c[9] = Xp * d1t * sfp / (rc * sk * sc) - Err * (d1t + 0.5 * cc) / (rw * rc);
            c[10] = -Xp * d1t * sfp / (rcm * sk * sc) - Errm * (d1t + 0.5 * cc) / (rcm * rw);
            c[11] = Err * (d1t - 0.5 * cc) / (rw * rc) - Xm * d1t * sf / (rc * sk * sc);
            c[12] = Xm * d1t * sf / (rcm * sk * sc) + Errm * (d1t - 0.5 * cc) / (rcm * rw);
            c[13] = (Yp / sk - Err / rw) * d1p / (rc * sc);
            c[14] = -(Yp / sk + Errm / rw) * d1p / (rcm * sc);
            c[15] = (Err / rw - Ym / sk) * d1p / (rc * sc);
            c[16] = (Errm / rw + Ym / sk) * d1p / (rcm * sc);
          }

          // Fluxes through the six faces per cell volume. With rw = 1, rwp = 2 and h = 1 the
          // radial pair is -0.444 and 1.778, so a vz falling as 1/(r*r) gives exactly zero.
          // Coefficient 7 is not written here.
          if (e(i, j, k, v.exx) != 0) {
            double* c = coefs(s, i, j, k, b, 4);
            c[0] = -xf * d1t * sf / (sc * rm);
            c[1] = xf * d1t * sfp / (sc * rm);
            c[2] = -yf * d1p / (sc * rm);
            c[3] = yf * d1p / (sc * rm);
            c[4] = -rw2 / (h * rm * rm);
            c[5] = rwp * rwp / (h * rm * rm);
          }
        }
      }
    }
}

}  // namespace orv::stencil_build
