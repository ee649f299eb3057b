/*
 * Sizes, creates and releases the arrays of a grid record, with g.allocated as the state both
 * routines share. Allocation reads the cell and process counts already stored in g, and
 * control.spherical and control.yinyang decide which optional arrays are added. Release also gives
 * up the record's communicators and leaves it ready to be allocated again.
 */
#include "parallel/geominfo_alloc.hpp"

#include "base/fatal.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"

namespace orv {

void allocate_geominfo(geominfo& g) {
  // Counts changed after allocation do not resize anything; the record must be released first.
  if (g.allocated) return;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  // Bounds -1..n hold the n own cells plus one ghost entry at each end: nz = 4 gives -1..4, six
  // entries.
  g.dz.allocate(Range{0, 1}, Range{-1, nz});
  g.z.allocate(Range{0, 1}, Range{-1, nz});
  g.rad.allocate(Range{0, 1}, Range{-1, nz});
  g.darea.allocate(Range{-1, nx}, Range{-1, ny});
  g.dvol.allocate(Range{-1, nx}, Range{-1, ny}, Range{-1, nz});
  g.yy_ixmin.allocate(Range{-1, ny});
  g.yy_ixmax.allocate(Range{-1, ny});
  g.yy_iymin.allocate(Range{-1, nx});
  g.yy_iymax.allocate(Range{-1, nx});
  // These four span the global grid, not the local block: ny = 16 with nny = 4 gives -1..64.
  g.yy_ixgmin.allocate(Range{-1, ny * g.nny});
  g.yy_ixgmax.allocate(Range{-1, ny * g.nny});
  g.yy_iygmin.allocate(Range{-1, nx * g.nnx});
  g.yy_iygmax.allocate(Range{-1, nx * g.nnx});
  g.nodeno.allocate(Range{0, g.nnx - 1}, Range{0, g.nny - 1}, Range{0, g.nnz - 1}, Range{0, g.nnb - 1});
  if (control.spherical) {
    g.sinth.allocate(Range{0, 1}, Range{-1, nx});
    g.coth.allocate(Range{0, 1}, Range{-1, nx});
  }
  if (control.yinyang) {
    // The _x tables run along y and the _y tables along x, hence the swapped last ranges.
    g.ixy0v_x.allocate(Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{-1, ny});
    g.ixy0s_x.allocate(Range{1, 2}, Range{1, 2}, Range{-1, ny});
    g.wtv_x.allocate(Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{0, 1}, Range{0, 1}, Range{-1, ny});
    g.wts_x.allocate(Range{1, 2}, Range{0, 1}, Range{0, 1}, Range{-1, ny});
    g.ixghost.allocate(Range{1, 3}, Range{1, 2}, Range{-1, ny});
    g.ixy0v_y.allocate(Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{-1, nx});
    g.ixy0s_y.allocate(Range{1, 2}, Range{1, 2}, Range{-1, nx});
    g.wtv_y.allocate(Range{1, 2}, Range{1, 2}, Range{1, 2}, Range{0, 1}, Range{0, 1}, Range{-1, nx});
    g.wts_y.allocate(Range{1, 2}, Range{0, 1}, Range{0, 1}, Range{-1, nx});
    g.iyghost.allocate(Range{1, 3}, Range{1, 2}, Range{-1, nx});
  }
  g.allocated = true;
}

void deallocate_geominfo(geominfo& g) {
  if (!g.allocated) return;
  // Tests only arrays that every run allocates, before anything is released.
  if (!g.z.allocated() || !g.dz.allocated() || !g.rad.allocated() || !g.darea.allocated() ||
      !g.dvol.allocated() || !g.nodeno.allocated())
    ORV_FAIL(local, "ERROR in deallocate_geominfo: grid record marked allocated but its arrays are absent");
  g.z.deallocate();
  g.dz.deallocate();
  g.rad.deallocate();
  g.darea.deallocate();
  g.dvol.deallocate();
  g.yy_ixmin.deallocate();
  g.yy_ixmax.deallocate();
  g.yy_iymin.deallocate();
  g.yy_iymax.deallocate();
  g.yy_ixgmin.deallocate();
  g.yy_ixgmax.deallocate();
  g.yy_iygmin.deallocate();
  g.yy_iygmax.deallocate();
  g.nodeno.deallocate();
  // A record whose communicators were never split still carries the world
  // handle (the finest layout before its geometry is built); that one is
  // not ours to free.
  const int world = comm_global();
  for (int* c : {&g.comm_mesh, &g.comm_duplicate, &g.comm_vertical, &g.comm_horizontal})
    if (*c != world) comm_free(*c);
  // Back at the world handle, a later release skips these four instead of freeing them twice.
  g.comm_mesh = g.comm_duplicate = g.comm_vertical = g.comm_horizontal = world;
  // Released without consulting control, so deallocate must accept arrays that were never
  // allocated, as in Cartesian runs.
  g.sinth.deallocate();
  g.coth.deallocate();
  g.ixy0v_x.deallocate();
  g.ixy0s_x.deallocate();
  g.wtv_x.deallocate();
  g.wts_x.deallocate();
  g.ixghost.deallocate();
  g.ixy0v_y.deallocate();
  g.ixy0s_y.deallocate();
  g.wtv_y.deallocate();
  g.wts_y.deallocate();
  g.iyghost.deallocate();
  g.allocated = false;
}

}  // namespace orv
