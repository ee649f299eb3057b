// Wall ghosts of the fields other than temperature and velocity: advected
// scalars, the pressure component of a velocity-pressure array, the
// auxiliary field of the scalar Poisson solve and a potential field; and the
// removal of the mean surface pressure when the total pressure is solved for.
//
// Each rule fills, per wall, the ghost with a copy of the inner value (zero
// gradient), zero, or a given outside value, in the order x walls, y walls,
// top, bottom (later walls overwrite the shared edge ghosts). Periodic sides
// (and Yin-Yang sides) are left to the halo exchange, which runs before.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Advected scalar a (-1:nx, -1:ny, -1:nz, 1:nb). outside_val is the value of
// material entering through a permeable wall; -1 means none (zero gradient).
void enforce_abcs(FView<double, 4> a, const geominfo& g, double outside_val);

// Component nc of the velocity-pressure shaped array u (-1:nx+1, -1:ny+1,
// -1:nz, 1:nb, 1:nc), normally the pressure (nc = 4).
void enforce_pbcs(FView<double, 5> u, const geominfo& g, int nc);

// Auxiliary field w (-1:nx, -1:ny, -1:nz, 1:nb) of the scalar Poisson solve,
// held on the horizontal cell faces: level iz is the face below cell iz, so
// level 0 is the bottom wall and level nz the top wall.
void enforce_wbcs(FView<double, 4> w, const geominfo& g);

// Potential field f (-1:nx, -1:ny, -1:nz, 1:nb) of the level gg.
void enforce_gbcs(FView<double, 4> f, const geominfo& gg);

// With total pressure on: subtracts from the whole pressure component of u
// (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), ghosts included, the area mean of
// the pressure extrapolated from the two top cell centres to the top wall,
// then makes the pressure vanish midway between the top centre and its
// ghost. Collective over g's mesh (one global sum); does nothing, without
// communication, when total pressure is off.
void enforce_pzerosurf(FView<double, 5> u, const geominfo& g);

// Placeholder for nine-component tensor fields (-1:nx, -1:ny, -1:nz, 1:nb,
// 1:9): its rules were never settled, so any call stops the run.
[[noreturn]] void enforce_tensorbcs(FView<double, 5> t, int n, const geominfo& g);

}  // namespace orv
