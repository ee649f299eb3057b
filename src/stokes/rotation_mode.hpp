// The rigid rotation of the whole Yin-Yang shell when neither wall imposes
// a tangential velocity. The continuous problem leaves it undetermined;
// the discrete operator nearly so (the overlap interpolation and the
// metric differences make it a mode of tiny, not zero, eigenvalue), and a
// multigrid cycle cannot reduce the residual along it: without its removal
// the momentum residual stalls near 1e-6 of the right-hand side. The cycles
// take it out of the residual where it enters (the finest level's
// right-hand side and every coarse level's restricted residual), so that
// tight tolerances converge; the solution's own rotation is removed after
// the solve as before.
//
// Residual and right-hand-side arrays of one level, (-1:nx+1, -1:ny+1,
// -1:nz, 1:nb, 1:4); only components 1 and 2 (colatitude and longitude) are
// changed.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// True on the Yin-Yang shell when the walls leave its rotation free: neither
// wall imposes a tangential velocity and no fixed raft pins the surface
// (the same settings under which the solve removes the rotation of its
// solution). The same on every process.
bool shell_rotation_free();

// The rigid-rotation part of the tangential components of r, as the three
// components c (frame of block 1) of the rotation c x r sampled at the
// velocity points: the projection, orthogonal in the cell-volume-weighted
// sum over the owned cells' minus faces, onto the three rotations.
// Collective over g's mesh; every process gets the same c.
void rotation_part(FView<const double, 5> r, const geominfo& g, double c[3]);

// Adds factor times the rigid rotation c x r (c in the frame of block 1) to
// the tangential components of f at every face this process evaluates
// (ghost rows -1 included, the outermost rows nx+1 and ny+1 excepted). No
// messages.
void add_rotation(FView<double, 5> f, const geominfo& g, const double c[3], double factor);

// Takes the rigid-rotation part out of r: rotation_part, then add_rotation
// with factor -1. Collective over g's mesh.
void remove_rotation_part(FView<double, 5> r, const geominfo& g);

}  // namespace orv
