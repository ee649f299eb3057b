// Grid record of one multigrid level in one process layout: the cells this
// process owns and where they lie globally, the process arrangement and its
// communicators, the local metric and, on the Yin-Yang shell, the tables that
// fill ghost cells from the other block. Plain data; allocate_geominfo and
// deallocate_geominfo (src/parallel/) manage its arrays.
#pragma once

#include "base/farray.hpp"

namespace orv {

struct geominfo {
  bool allocated = false;
  double dx = 0, dy = 0;  // cell widths (angles in the spherical shapes)
  double radmean = 0;     // core radius plus half the domain depth
  FArray<double, 2> dz;   // (0:1, -1:nzpn) centre-wall spacings
  FArray<double, 2> z;    // (0:1, -1:nzpn) heights of wall below (0) and centre (1)
  FArray<double, 2> rad;  // (0:1, -1:nzpn) radii
  FArray<double, 2> sinth, coth;  // (0:1, -1:nxpn), spherical shapes only
  FArray<double, 2> darea;        // (-1:nxpn, -1:nypn) column areas, ghosts zero
  FArray<double, 3> dvol;         // (-1:nxpn, -1:nypn, -1:nzpn) cell volumes
  double garea = 0, gvolume = 0;
  int nxpn = 0, nypn = 0, nzpn = 0, nbpn = 0;  // cells per process, blocks per process
  int nnx = 0, nny = 0, nnz = 0, nnb = 0;      // processes per direction and over blocks
  int ix0 = 0, iy0 = 0, iz0 = 0, ib0 = 0;      // global index of first cell / block
  double x0 = 0, y0 = 0, z0 = 0;
  bool top = false, bot = false, xmside = false, xpside = false, ymside = false, ypside = false;
  int ixmin4xmom = 0, ixmax4xmom = 0, iymin4ymom = 0, iymax4ymom = 0, izmin4zmom = 0;
  FArray<int, 4> nodeno;  // (0:nnx-1, 0:nny-1, 0:nnz-1, 0:nnb-1) rank in comm_mesh
  int myxc = 0, myyc = 0, myzc = 0, mybc = 0;
  int nnodes = 0;
  int me = 0;
  bool idle = false;
  // The copies of a duplicate group beyond the first are idle on this level
  // (the idle_duplicates of the solver that built it); a transfer from it
  // spreads the first copy's values.
  bool idle_duplicates = false;
  int comm_mesh = 0, comm_duplicate = 0, comm_vertical = 0, comm_horizontal = 0;
  bool finest_grid = false;
  // Yin-Yang interpolation tables
  FArray<int, 5> ixy0v_x;        // (2,2,2,2,-1:nypn)
  FArray<int, 5> ixy0v_y;        // (2,2,2,2,-1:nxpn)
  FArray<int, 3> ixy0s_x;        // (2,2,-1:nypn)
  FArray<int, 3> ixy0s_y;        // (2,2,-1:nxpn)
  FArray<double, 6> wtv_x;       // (2,2,2,0:1,0:1,-1:nypn)
  FArray<double, 6> wtv_y;       // (2,2,2,0:1,0:1,-1:nxpn)
  FArray<double, 4> wts_x;       // (2,0:1,0:1,-1:nypn)
  FArray<double, 4> wts_y;       // (2,0:1,0:1,-1:nxpn)
  FArray<int, 1> yy_ixmin, yy_ixmax;    // (-1:nypn) owned x range per row
  FArray<int, 1> yy_iymin, yy_iymax;    // (-1:nxpn) owned y range per column
  FArray<int, 1> yy_ixgmin, yy_ixgmax;  // (-1:nypn*nny) owned x range per global row
  FArray<int, 1> yy_iygmin, yy_iygmax;  // (-1:nxpn*nnx) owned y range per global column
  FArray<int, 3> ixghost;               // (3,2,-1:nypn)
  FArray<int, 3> iyghost;               // (3,2,-1:nxpn)
};

}  // namespace orv
