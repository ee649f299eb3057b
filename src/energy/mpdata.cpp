/*
 * Advects a cell-centred scalar with a donor-cell step followed by corrective steps that undo part
 * of its numerical diffusion. The driver runs the same upwind step in each pass, first with the
 * flow velocity and then with an antidiffusive velocity computed from the field just advected. Two
 * velocity buffers swap roles from pass to pass: one drives the step, while the other is scratch
 * space for it and then receives the next velocity. Ghost values of the scalar must be valid on
 * entry and are refreshed after each step, before the next velocity is derived from them.
 */
#include "energy/mpdata.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

// Donor-cell flux through a face of velocity w between cells L and R.
inline double flux(double w, double al, double ar) { return 0.5 * ((w + std::abs(w)) * al + (w - std::abs(w)) * ar); }

// Non-negative part, a NaN giving 0.
inline double plus(double v) { return v > 0 ? v : 0.0; }

// Quotient with a denominator that may be exactly 0: such a term is left out.
inline double ratio(double num, double den) { return den != 0 ? num / den : 0.0; }

}  // namespace

// Works in two sweeps: the flux divergence of all cells is stored first and applied afterwards.
// Updating a in the first sweep would let later cells see new neighbour values, and the flux
// leaving one cell would no longer equal the flux entering the next.
void upwind_xyz(const FView<double, 4>& a, const FView<const double, 5>& v, int nx, int ny, int nz, int nb, double dx,
                double dy, const FView<const double, 2>& dz, double dt, bool axi, const FView<const double, 1>& r,
                const FView<double, 5>& work, bool correct_div, const geominfo& g) {
  // The divergence borrows the storage of work, whose previous contents are lost.
  const FView<double, 4> d(work.data(), Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, nb});
  // r is indexed in half cells, even for faces and odd for centres: with dx = 0.1 and the axis at
  // index 0, cell 3 has faces at 0.3 and 0.4 and its centre at 0.35.
  auto r0 = [&](int i) { return r(2 * i); };
  auto r1 = [&](int i) { return r(2 * i + 1); };
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double hz = dz(0, iz) + dz(1, iz);
      for (int iy = 0; iy < ny; ++iy) {
        const int lo = axi ? 0 : g.yy_ixmin(iy), hi = axi ? nx - 1 : g.yy_ixmax(iy);
        for (int ix = lo; ix <= hi; ++ix) {
          const double ac = a(ix, iy, iz, ib);
          const double ux0 = v(ix, iy, iz, ib, 1), ux1 = v(ix + 1, iy, iz, ib, 1);
          const double uy0 = v(ix, iy, iz, ib, 2), uy1 = v(ix, iy + 1, iz, ib, 2);
          const double uz0 = v(ix, iy, iz, ib, 3), uz1 = v(ix, iy, iz + 1, ib, 3);
          // The low-side cell comes first in both calls. With a neighbour value of 3 and a centre
          // value of 5, ux0 = 2 carries 2 * 3 = 6 and ux0 = -2 carries -2 * 5 = -10.
          const double fx0 = flux(ux0, a(ix - 1, iy, iz, ib), ac), fx1 = flux(ux1, ac, a(ix + 1, iy, iz, ib));
          const double fy0 = flux(uy0, a(ix, iy - 1, iz, ib), ac), fy1 = flux(uy1, ac, a(ix, iy + 1, iz, ib));
          const double fz0 = flux(uz0, a(ix, iy, iz - 1, ib), ac), fz1 = flux(uz1, ac, a(ix, iy, iz + 1, ib));
          double dd;
          if (axi) {
            dd = (r0(ix + 1) * fx1 - r0(ix) * fx0) / (r1(ix) * dx) + (fy1 - fy0) / dy + (fz1 - fz0) / hz;
          } else {
            dd = (fx1 - fx0) / dx + (fy1 - fy0) / dy + (fz1 - fz0) / hz;
            // Removes the part due to the velocity's own discrete divergence, so a uniform field
            // stays uniform even if the flow is not exactly divergence-free.
            if (correct_div) dd -= ac * ((ux1 - ux0) / dx + (uy1 - uy0) / dy + (uz1 - uz0) / hz);
          }
          d(ix, iy, iz, ib) = dd;
        }
      }
    }
  int nneg = 0;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy) {
        const int lo = axi ? 0 : g.yy_ixmin(iy), hi = axi ? nx - 1 : g.yy_ixmax(iy);
        for (int ix = lo; ix <= hi; ++ix) {
          a(ix, iy, iz, ib) -= dt * d(ix, iy, iz, ib);
          // Negative values are reported but left in place. Without verbose output, 25 such cells
          // give ten detailed lines and one line counting the other 15.
          if (a(ix, iy, iz, ib) < 0) {
            ++nneg;
            if (nneg <= 10 || control.verbose) {
              FmtItems items("WARNING: adv a<0:", ix, iy, iz, ib);
              for (int k = iz; k <= iz + 1; ++k)
                for (int i = ix; i <= ix + 1; ++i) items.add(v(i, iy, k, ib, 1));
              for (int k = iz; k <= iz + 1; ++k)
                for (int j = iy; j <= iy + 1; ++j) items.add(v(ix, j, k, ib, 2));
              for (int k = iz; k <= iz + 1; ++k) items.add(v(ix, iy, k, ib, 3));
              items.add(a(ix, iy, iz, ib));
              console::line(console::each_always, items);
            }
          }
        }
      }
  if (nneg > 10 && !control.verbose)
    console::line(console::each_always, "WARNING: adv a<0 in ", nneg - 10, " additional cells");
}

// Each component is the leading upwind error of its face, written as a velocity: a term along the
// face normal and two cross terms from the transverse flow. Relative gradients of a enter, so the
// result does not depend on the scale of a as long as its values are large against eps.
void anti_vel_xyz(const FView<const double, 4>& a, const FView<const double, 5>& v, const FView<double, 5>& w, int nx,
                  int ny, int nz, int nb, double dx, double dy, const FView<const double, 2>& dz, double dt) {
  constexpr double eps = 1e-15;
  // Also wipes the divergences that the upwind step left in this buffer. Only the low faces of
  // owned cells are computed below; the high faces at nx, ny and nz stay zero until the side
  // conditions are applied.
  w.fill(0.0);
  for (int iz = 0; iz < nz; ++iz) {
    // d1 is the distance between the centres of layers iz-1 and iz, d2 that between iz-1 and iz+1.
    // Layer 0 therefore needs the half heights of the ghost layer below it.
    const double d1 = dz(1, iz - 1) + dz(0, iz);
    const double d2 = d1 + dz(1, iz) + dz(0, iz + 1);
    const double hc = dz(0, iz) + dz(1, iz);
    // Weights for linear interpolation on uneven layers, each pair adding up to 2 and equal to 1
    // and 1 for even spacing. The f pair takes cell values to the z-face: half heights of 1 below
    // and 3 above it give f_up = 0.5 and f_dn = 1.5, favouring the nearer lower cell.
    const double f_up = 2 * dz(1, iz - 1) / d1, f_dn = 2 * dz(0, iz) / d1;
    // The c pair takes values on the bottom and top faces to the cell centre; the l pair takes the
    // layers iz-1 and iz+1 to the centre of layer iz.
    const double c_bot = 2 * dz(1, iz) / hc, c_top = 2 * dz(0, iz) / hc;
    const double l_dn = 2 * (dz(1, iz) + dz(0, iz + 1)) / d2, l_up = 2 * d1 / d2;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
          auto A = [&](int i, int j, int k) { return a(ix + i, iy + j, iz + k, ib); };
          auto vx = [&](int i, int j, int k) { return v(ix + i, iy + j, iz + k, ib, 1); };
          auto vy = [&](int i, int j, int k) { return v(ix + i, iy + j, iz + k, ib, 2); };
          auto vz = [&](int i, int j, int k) { return v(ix + i, iy + j, iz + k, ib, 3); };
          const double u = vx(0, 0, 0), vv = vy(0, 0, 0), ww = vz(0, 0, 0);
          const double a000 = A(0, 0, 0);

          // x face, between cells ix-1 and ix.
          const double xfirst = (std::abs(u) * dx - dt * u * u) * (a000 - A(-1, 0, 0)) / ((a000 + A(-1, 0, 0) + eps) * dx);
          const double xy_den = A(0, 1, 0) + A(-1, 1, 0) + A(0, -1, 0) + A(-1, -1, 0) + eps;
          // Mean of the four y velocities around the x face, already divided by dy, because the
          // ratio in the next line is a relative change per cell.
          const double vx_ = (vy(0, 0, 0) + vy(0, 1, 0) + vy(-1, 0, 0) + vy(-1, 1, 0)) / (4 * dy);
          const double xy = vx_ * ratio(A(0, 1, 0) + A(-1, 1, 0) - A(0, -1, 0) - A(-1, -1, 0), xy_den);
          const double xzp = plus(A(0, 0, 1)) + plus(A(-1, 0, 1));
          const double xz_den = l_dn * (A(0, 0, -1) + A(-1, 0, -1)) + l_up * xzp + eps;
          // The weights of the four velocities add up to 4, so this is twice their mean over d2,
          // which for even layers is the mean over one layer height.
          const double wx = (c_bot * (vz(-1, 0, 0) + vz(0, 0, 0)) + c_top * (vz(-1, 0, 1) + vz(0, 0, 1))) / (2 * d2);
          const double xz = wx * ratio(xzp - A(0, 0, -1) - A(-1, 0, -1), xz_den);
          w(ix, iy, iz, ib, 1) = xfirst - 0.5 * dt * u * (xy + xz);

          // y face, between cells iy-1 and iy.
          const double yfirst = (std::abs(vv) * dy - dt * vv * vv) * (a000 - A(0, -1, 0)) / ((a000 + A(0, -1, 0) + eps) * dy);
          const double yx_den = A(1, 0, 0) + A(1, -1, 0) + A(-1, 0, 0) + A(-1, -1, 0) + eps;
          const double uy = (vx(0, 0, 0) + vx(1, 0, 0) + vx(0, -1, 0) + vx(1, -1, 0)) / (4 * dx);
          const double yx = uy * ratio(A(1, 0, 0) + A(1, -1, 0) - A(-1, 0, 0) - A(-1, -1, 0), yx_den);
          const double yzp = plus(A(0, 0, 1)) + plus(A(0, -1, 1));
          const double yz_den = l_dn * (A(0, 0, -1) + A(0, -1, -1)) + l_up * yzp + eps;
          const double wy = (c_bot * (vz(0, -1, 0) + vz(0, 0, 0)) + c_top * (vz(0, -1, 1) + vz(0, 0, 1))) / (2 * d2);
          const double yz = wy * ratio(yzp - A(0, 0, -1) - A(0, -1, -1), yz_den);
          w(ix, iy, iz, ib, 2) = yfirst - 0.5 * dt * vv * (yx + yz);

          // z face, between cells iz-1 and iz.
          const double zfirst =
              (std::abs(ww) * d1 - dt * ww * ww) * (a000 - A(0, 0, -1)) / ((f_up * a000 + f_dn * A(0, 0, -1) + eps) * d1);
          const double zy_den = f_up * (A(0, 1, 0) + A(0, -1, 0)) + f_dn * (A(0, 1, -1) + A(0, -1, -1)) + eps;
          const double vz_ = (f_up * (vy(0, 0, 0) + vy(0, 1, 0)) + f_dn * (vy(0, 0, -1) + vy(0, 1, -1))) / (4 * dy);
          const double zy =
              vz_ * ratio(f_up * (A(0, 1, 0) - A(0, -1, 0)) + f_dn * (A(0, 1, -1) - A(0, -1, -1)), zy_den);
          const double zx_den = f_up * (A(1, 0, 0) + A(-1, 0, 0)) + f_dn * (A(1, 0, -1) + A(-1, 0, -1)) + eps;
          const double uz = (f_up * (vx(0, 0, 0) + vx(1, 0, 0)) + f_dn * (vx(0, 0, -1) + vx(1, 0, -1))) / (4 * dx);
          const double zx =
              uz * ratio(f_up * (A(1, 0, 0) - A(-1, 0, 0)) + f_dn * (A(1, 0, -1) - A(-1, 0, -1)), zx_den);
          w(ix, iy, iz, ib, 3) = zfirst - 0.5 * dt * ww * (zy + zx);

          // With non-negative values eps keeps the denominators positive; an exact zero needs
          // negative values that cancel the rest. The cross term concerned has then already been
          // dropped by ratio.
          if (xy_den == 0 || xz_den == 0 || yx_den == 0 || yz_den == 0 || zy_den == 0 || zx_den == 0)
            console::line(console::each_always, "WARNING: divide by 0 in anti_vel_xyz", xy_den, xz_den, yx_den, yz_den,
                          zy_den, zx_den);
        }
  }
}

void mpdata_3d(const FView<double, 4>& a, const FView<const double, 5>& v, const WallValues& w, int nx, int ny, int nz,
               int nb, double dt, int iord, bool temperature, double outside_val) {
  const geominfo& gl = grid.gl;
  check_layout(a, scalar_layout(gl), "mpdata_3d");
  check_layout(v, vp_layout(gl), "mpdata_3d");
  FArray<double, 5> w1(vp_layout(gl)), w2(vp_layout(gl));
  // The flow is copied because later passes overwrite this buffer, while v belongs to the caller.
  // The element-by-element copy relies on the layout check above.
  std::copy(v.begin(), v.end(), w1.begin());
  FArray<double, 1> r(Range{-2, 2 * nx});
  // Radii are filled only for the axisymmetric case, the only one in which the upwind step reads
  // them.
  if (control.axisymmetric)
    for (int k = -2; k <= 2 * nx; ++k) r(k) = (2 * gl.ix0 + k) * grid.dx / 2;
  const FView<const double, 2> dz(grid.dzl);
  for (int pass = 1; pass <= iord; ++pass) {
    // Odd passes advect with w1 and even ones with w2, so the third pass uses a velocity derived
    // from the second pass's.
    FArray<double, 5>& vel = pass % 2 == 1 ? w1 : w2;
    FArray<double, 5>& other = pass % 2 == 1 ? w2 : w1;
    // The divergence correction belongs to the first pass only: an antidiffusive velocity acts
    // through its divergence, and removing that would cancel part of the correction.
    upwind_xyz(a, vel, nx, ny, nz, nb, grid.dx, grid.dy, dz, dt, control.axisymmetric, r, other, pass == 1, gl);
    if (temperature)
      t_sidesbcs(a, gl, w);
    else
      scalar_sidesbcs(a, gl, outside_val);
    // No velocity is prepared after the last pass; iord = 1 is therefore plain upwinding.
    if (pass < iord) {
      anti_vel_xyz(a, vel, other, nx, ny, nz, nb, grid.dx, grid.dy, dz, dt);
      // Needed before the next pass, whose upwind step reads the high faces that anti_vel_xyz
      // leaves at zero.
      v_sidesbcs(other, gl, w, 5);
    }
  }
}

}  // namespace orv
