// Owned ranges, momentum-equation limits and the Yin-Yang interpolation
// tables of a grid record.
//
// yy_edgeposition fixes, for every shape, which velocity points the momentum
// equations update and which cells each process owns (the owned ranges keep
// every point of the Yin-Yang sphere counted once in global sums). On the
// Yin-Yang shell setup_yinyang_interp builds, once per record, the tables
// that let the overlap fill interpolate every lateral ghost point of a block
// from the other block with table look-ups and multiply-adds only.
//
// The two blocks are identical latitude-longitude patches (x along
// colatitude from theta0, y along longitude from phi0); yintoyang carries a
// position from one block's frame to the other's and is its own inverse, so
// one set of tables serves both blocks.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Position (theta0, phi0) of one block's frame (colatitude, longitude, in
// radians) expressed in the other block's frame.
void yintoyang(double theta0, double phi0, double& theta1, double& phi1);

// Momentum limits and owned ranges (global and local) of record g, for every
// shape. Needs g's counts, offsets, side flags, dx and dy.
void yy_edgeposition(geominfo& g);

// Ghost index tables ixghost/iyghost and the eight interpolation tables of a
// Yin-Yang record; yy_edgeposition must have run on g first. Source indices
// in the tables are local indices of this process's own cells.
void setup_yinyang_interp(geominfo& g);

// Interpolation stencils of one ghost position of one side, in global indices.
//   ix, iy      global ghost cell
//   px, py      1: the normal velocity ghost point lies one face further out
//   iy_vx       global row of the x-velocity ghost point
//   ix_vy       global column of the y-velocity ghost point
//   nx, ny      global cell counts of the level
// Outputs (bounds): ixy0v (1:2 coordinate, 1:2 ghost component g, 1:2 source
// component c), ixy0s (1:2 coordinate), wtv (1:2 g, 1:2 c, 0:1, 0:1) with the
// frame rotation folded in, wts (0:1, 0:1) bilinear weights.
// A cell-centred source outside the other block ends the run.
void calc_yy_cellwts(int ix, int iy, int px, int py, int iy_vx, int ix_vy, int nx, int ny,
                     const FView<int, 3>& ixy0v, const FView<int, 1>& ixy0s,
                     const FView<double, 4>& wtv, const FView<double, 2>& wts);

// Bilinear stencils of both horizontal velocity components at (x, y) measured
// from the block origin (x = theta - theta0, y = phi - phi0) on a block of
// nx by ny cells of widths dx, dy. Outputs: ixy0 (1:2 coordinate, 1:2
// component) lower-left source point, hiwt (1:2 component, 0:1, 0:1) weights.
void calc_v_hinterp_wts(double x, double y, int nx, int ny, double dx, double dy,
                        const FView<int, 2>& ixy0, const FView<double, 3>& hiwt);

// Interpolated x- and y-velocity vi[0], vi[1] at (x, y) in layer iz of block
// ib of the velocity-pressure array v (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4).
void v_hinterp(double x, double y, int iz, FView<const double, 5> v, int ib, int nx, int ny, int nz,
               double dx, double dy, double vi[2]);

}  // namespace orv
