// Geometry of a planar slab set into the domain: the distance of a point
// from the slab plane and its position along the slab, from the slab keys
// of the initial temperature (dip, length, hinge height z0_t).
#pragma once

namespace orv {

// Signed distance of the point (x, y, z) from the slab plane, or the domain
// depth when the point does not lie beside the slab; `ll` receives the
// coordinate along the slab from its upper end. x and y are horizontal
// positions from the domain origin, z the height above the bottom. In
// cylindrical and spherical domains horizontal offsets become arc lengths at
// radius r_cmb + z.
double slabd(double x, double y, double z, double& ll);

}  // namespace orv
