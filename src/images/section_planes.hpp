// Vertical planes cut out of a field for the slice renderers: the scalar
// values of one plane with one ghost cell on every side, and optionally the
// velocity components that lie in the plane.
#pragma once

#include "base/farray.hpp"

namespace orv {

struct VerticalPlane {
  int nh = 0, nz = 0;  // local cells along the section and vertically
  int ntot = 0;        // global cells along the section
  int i0 = 0;          // global index of local cell 0 along the section
  FArray<double, 2> a;   // (-1:nh, -1:nz) field
  FArray<double, 2> vh;  // (-1:nh+1, -1:nz) velocity along the section, on the cell faces
  FArray<double, 2> vz;  // (-1:nh, -1:nz) vertical velocity, on the wall below each cell
  bool has_velocity() const { return vh.allocated(); }
};

// Plane of local y index jy (an x-z section) or of local x index jx (a
// y-z section) of scalar field a, with the matching velocity components of
// v when v is not empty. Global sizes and offsets come from the finest grid.
VerticalPlane xz_plane(FView<const double, 4> a, FView<const double, 5> v, int jy);
VerticalPlane yz_plane(FView<const double, 4> a, FView<const double, 5> v, int jx);

}  // namespace orv
