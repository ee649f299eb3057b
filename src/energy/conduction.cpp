/*
 * Turns grid spacings, radii and face conductivities into the six neighbour weights of a cell.
 * conduction_layer prepares the factors shared by a layer, and conduction_weights combines them
 * with the conductivities of the cell's faces. Both read the geometry switches in control, so a
 * layer record must be used under the same geometry it was built for.
 */
#include "energy/conduction.hpp"

#include "state/control.hpp"

namespace orv {

ConductionLayer conduction_layer(const geominfo& g, int iz) {
  ConductionLayer L;
  L.iz = iz;
  L.d2x = 1.0 / (g.dx * g.dx);
  L.d2y = 1.0 / (g.dy * g.dy);
  L.d1zc = 1.0 / (g.dz(0, iz) + g.dz(1, iz));
  L.d1zp = 1.0 / (g.dz(1, iz) + g.dz(0, iz + 1));
  L.d1zm = 1.0 / (g.dz(1, iz - 1) + g.dz(0, iz));
  L.rc = g.rad(1, iz);
  L.rp = g.rad(0, iz + 1);
  L.rm = g.rad(0, iz);
  if (control.cylindrical && !control.spherical) {
    L.d2x = 1.0 / ((g.dx * L.rc) * (g.dx * L.rc));
    L.d1zp *= L.rp / L.rc;
    L.d1zm *= L.rm / L.rc;
  }
  return L;
}

ConductionWeights conduction_weights(const ConductionLayer& L, const geominfo& g, const FView<const double, 5>& tcond,
                                     int ix, int iy, int ib, bool axisymmetric_rings) {
  const int iz = L.iz;
  const double kxm = tcond(ix, iy, iz, ib, 1), kxp = tcond(ix + 1, iy, iz, ib, 1);
  const double kym = tcond(ix, iy, iz, ib, 2), kyp = tcond(ix, iy + 1, iz, ib, 2);
  const double kzm = tcond(ix, iy, iz, ib, 3), kzp = tcond(ix, iy, iz + 1, ib, 3);
  ConductionWeights w;
  if (control.spherical) {
    const double sc = g.sinth(1, ix), sp = g.sinth(0, ix + 1), sm = g.sinth(0, ix);
    const double hx = L.rc * g.dx, hy = L.rc * sc * g.dy;
    // Face areas over cell volume: the x faces scale with their own sine and the radial faces with
    // their own radius squared, both relative to the cell centre.
    const double fx = 1.0 / (hx * hx * sc), fy = 1.0 / (hy * hy), fz = L.d1zc / (L.rc * L.rc);
    w.xp = kxp * sp * fx;
    w.xm = kxm * sm * fx;
    w.yp = kyp * fy;
    w.ym = kym * fy;
    w.zp = kzp * L.rp * L.rp * L.d1zp * fz;
    w.zm = kzm * L.rm * L.rm * L.d1zm * fz;
    return w;
  }
  double fxp = 1, fxm = 1;
  if (control.axisymmetric && axisymmetric_rings) {
    // The face nearer the axis conducts through a smaller ring.
    const double xc = (ix + g.ix0 + 0.5) * g.dx;
    // In the first cell from the axis xc is dx / 2, so the outer face gets the factor 2 and the
    // face on the axis gets 0.
    fxp = (xc + 0.5 * g.dx) / xc;
    fxm = (xc - 0.5 * g.dx) / xc;
  }
  w.xp = kxp * fxp * L.d2x;
  w.xm = kxm * fxm * L.d2x;
  w.yp = kyp * L.d2y;
  w.ym = kym * L.d2y;
  w.zp = kzp * L.d1zp * L.d1zc;
  w.zm = kzm * L.d1zm * L.d1zc;
  return w;
}

}  // namespace orv
