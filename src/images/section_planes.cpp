/*
 * Copies one vertical plane of a field, side ghosts included, into a record of its own, so that
 * the renderers need not know which horizontal direction the section follows. Both entry points
 * share one cutter, which also records where the local piece sits in the global section.
 */
#include "images/section_planes.hpp"

#include "state/grid.hpp"

namespace orv {
namespace {

// `along` 1 cuts an x-z plane at local y index j, `along` 2 a y-z plane at
// local x index j.
VerticalPlane cut_plane(FView<const double, 4> a, FView<const double, 5> v, int j, int along) {
  VerticalPlane p;
  const int nx = a.ubound(1), ny = a.ubound(2);
  p.nh = along == 1 ? nx : ny;
  p.nz = a.ubound(3);
  p.ntot = along == 1 ? grid.nxtot : grid.nytot;
  p.i0 = along == 1 ? grid.gl.ix0 : grid.gl.iy0;
  auto at = [&](auto& f, int i, int k, int comp) -> double {
    return along == 1 ? f(i, j, k, 1, comp) : f(j, i, k, 1, comp);
  };
  p.a.allocate(Range{-1, p.nh}, Range{-1, p.nz});
  for (int k = -1; k <= p.nz; ++k)
    for (int i = -1; i <= p.nh; ++i) p.a(i, k) = along == 1 ? a(i, j, k, 1) : a(j, i, k, 1);
  if (v.empty()) return p;
  // Velocities along the section sit on cell faces and take one column more than the centres, so v
  // must reach nh + 1 there. Leaving them unallocated is what makes has_velocity() false.
  p.vh.allocate(Range{-1, p.nh + 1}, Range{-1, p.nz});
  p.vz.allocate(Range{-1, p.nh}, Range{-1, p.nz});
  for (int k = -1; k <= p.nz; ++k) {
    for (int i = -1; i <= p.nh + 1; ++i) p.vh(i, k) = at(v, i, k, along);
    for (int i = -1; i <= p.nh; ++i) p.vz(i, k) = at(v, i, k, 3);
  }
  return p;
}

}  // namespace

VerticalPlane xz_plane(FView<const double, 4> a, FView<const double, 5> v, int jy) { return cut_plane(a, v, jy, 1); }
VerticalPlane yz_plane(FView<const double, 4> a, FView<const double, 5> v, int jx) { return cut_plane(a, v, jx, 2); }

}  // namespace orv
