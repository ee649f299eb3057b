// Yin-Yang overlap fill: the lateral ghost cells of each block are the other
// block's field interpolated at the ghost positions, with the tables that
// setup_yinyang_interp built for the level. Each process interpolates, from
// its own cells, the values its partner in the other block needs, swaps them
// with the partner (one combined send-receive) and places what it received.
// Horizontal velocities are rotated between the two frames on the way.
//
// The theta sides are the x edges of a block, the phi sides its y edges.
// Field layout as in halo_exchange.hpp: a(x, y, z, block, component) with
// bounds (-1:nx+xyghost, -1:ny+xyghost, -1:nz, 1:nb, 1:nc); the sizes are
// those of the view.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Interpolates side `side` (1 minus, 2 plus) of the tables for every block
// of the field a into ai (1:nc, 1:2 side, -1:nl, -1:nz, 1:2 slot): block ib
// goes to slot ib. The tables are the _x (theta sides, nl = ny) or _y (phi
// sides, nl = nx) members of the record. nc must be 1 (scalar), 3
// (velocity) or 4 (velocity-pressure).
void yinyang_interp_1side(FView<const double, 5> a, int xyghost, int nl, int side, FView<const int, 3> ixy0s,
                          FView<const int, 5> ixy0v, FView<const double, 4> wts, FView<const double, 6> wtv,
                          FView<double, 5> ai);

// Both phi sides this process owns into aiy (1:nc, 1:2, -1:nx, -1:nz, 1:2);
// a has the layout of level g.
void yinyang_interp_phisides(FView<const double, 5> a, const geominfo& g, int xyghost, FView<double, 5> aiy);
// Both theta sides this process owns into aix (1:nc, 1:2, -1:ny, -1:nz, 1:2).
void yinyang_interp_thetasides(FView<const double, 5> a, const geominfo& g, int xyghost, FView<double, 5> aix);

// Who holds the other block's half of this process's overlap, and which
// side slot of the partner's buffer serves this process's minus and plus
// edges. The owned index limits say which ghost lines are written.
struct YYPartner {
  int nnyy = -1;  // partner rank in comm_mesh; -1 when this process holds both blocks
  int msidey = 1, psidey = 2;
  int ixmin = 0, ixmax = 0, iymin = 0, iymax = 0;
};

// The partner of this process on a Yin-Yang level (ends the run on a
// horizontal split other than 1x1 or 2x2 per block).
YYPartner yinyang_partner(const geominfo& g);

// Interpolation, partner exchange and placement of the phi sides and of the
// theta sides of the field a of level g: the ghost lines of components
// ic0..ic1 are written, the others keep their values. Used by exchange_sides.
void yinyang_fill_phisides(FView<double, 5> a, const geominfo& g, int xyghost, const YYPartner& p, int ic0, int ic1);
void yinyang_fill_thetasides(FView<double, 5> a, const geominfo& g, int xyghost, const YYPartner& p, int ic0,
                             int ic1);

// The components whose Yin-Yang ghosts change when component `which` of a
// field of nc components changes (which > nc: all): the two horizontal
// velocities go together, since each ghost value mixes both components of
// the other block's frame; any other component only itself.
void yinyang_ghost_components(int nc, int which, int& ic0, int& ic1);

// Single-point forms for a run on one process (both blocks of nx by ny
// cells, the sizes of the view): the cell-centred field a (-1:nx, -1:ny,
// -1:nz, 1:2) of block 3-ig at the centre of cell (ix, iy, iz) of block ig ...
double a_yintoyang(int ix, int iy, int iz, int ig, FView<const double, 4> a);
// ... and the velocity of block 3-ig at the velocity points of that cell,
// from v (-1:nx+1, -1:ny+1, -1:nz, 1:2, 1:4), in block ig's frame.
void v_yintoyang(int ix, int iy, int iz, int ig, FView<const double, 5> v, double vyin[3]);

}  // namespace orv
