// Finite strain on tracers: with tracers_strain every tracer carries its
// deformation matrix G (G(i, j) = derivative of current coordinate i with
// respect to initial coordinate j) in nine slots from defpos, column by
// column. Once per time step G is integrated along the tracer's path from
// the local velocity gradient L by the implicit midpoint rule
// G' = (I - dt/2 L)^-1 (I + dt/2 L) G, and the largest squared stretch
// (largest eigenvalue of G' G'^T) is monitored.
#pragma once

#include "base/farray.hpp"
#include "base/mat3x3.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Moves every local tracer's strain one step dt under the velocity field v
// of the finest grid (record g) and prints the stretching summary on
// process 0. Collective when trastrain_diagnostics is on.
void shear_tracers(TracerStore& ts, double dt, FView<const double, 5> v, int nx, int ny, int nz, int nb,
                   const geominfo& g);
// The nine-slot form, which shear_tracers runs.
void shear_tracers3d(TracerStore& ts, double dt, FView<const double, 5> v, int nx, int ny, int nz, int nb,
                     const geominfo& g);

// The velocity gradient dv (x, y, z, block, i, j; each element on its own
// staggered point) interpolated trilinearly at point (x, y, z) of local
// block b. A point more than half a cell outside the sub-block
// horizontally ends the run.
Mat3 interp_vgrad(double x, double y, double z, FView<const double, 6> dv, int b, int nx, int ny, int nz);

// Tracer i of local block ib takes the identity; nothing without
// tracers_strain.
void reset_tracer_strain(TracerStore& ts, int i, int ib);

}  // namespace orv
