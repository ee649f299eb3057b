/*
 * Rotates a point's offset from the slab's middle, at height z0_t, through the dip angle to get
 * its position along the slab and its distance from the plane.
 */
#include "conditions/slab_geometry.hpp"

#include <cmath>

#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"

namespace orv {

double slabd(double x, double y, double z, double& ll) {
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  const double xc = 0.333 * w1;  // the slab's position across the box
  const double h = 0.5 * init.length;
  const double yc = bcs.y_periodic ? w2 / 2 : h;
  const double f = (control.cylindrical || control.spherical) ? grid.r_cmb + z : 1.0;
  const double s = std::sin(init.dip), c = std::cos(init.dip);
  const double zeta = z - init.z0_t;
  if (control.twod_xz) {
    const double xi = (x - xc) * f;
    const double a = c * xi - s * zeta;  // along the slab
    // The middle has a = 0, so ll runs from 0 to the full length beside the slab; it is set even
    // for points beyond the ends.
    ll = a + h;
    return std::abs(a) < h ? -(s * xi) - c * zeta : grid.domain_depth;
  }
  const double xi = (y - yc) * f;
  const double a = c * xi - s * zeta;
  ll = a + h;
  const bool beside = std::abs(a) < h && (control.twod_yz || std::abs(x - xc) < 0.5 * 0.667 * w1);
  return beside ? -(s * xi) - c * zeta : grid.domain_depth;
}

}  // namespace orv
