// Moves every tracer with the solved velocity field over one time step
// (Euler, midpoint or classical fourth-order Runge-Kutta), re-types weak
// crust, hands leavers to their new owners and checks positions; and
// re-marks the weak subduction fault from the imposed plate boundaries.
#pragma once

#include "base/farray.hpp"
#include "conditions/plate_data_files.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// v: the finest-grid velocity-pressure field with its local extents; dt the
// time step. Collective (exchange); charged to the tracer-advection timing
// slot. Every tracer takes the whole step on the process that holds it,
// reading the velocity of the neighbouring processes near its sub-block's
// faces, so that it moves as on one process. With
// tracers_distantparallel_advection (a step beyond the advective limit)
// the velocity reaches as many cells past the faces as the step can carry
// a tracer, and a tracer that ends several sub-blocks away is handed on
// until it reaches its owner.
void advect_tracers(TracerStore& ts, const FView<const double, 5>& v, int nx, int ny, int nz, int nb, double dt);

// The move of one tracer at p over dt in block b (local), without exchange:
// p receives the new position; returns the velocity used for the update.
void advect_point(double p[3], const FView<const double, 5>& v, int nx, int ny, int nz, int nb, int b, double dt,
                  int order);

// With tracers_weakfault and plates_pannor: clears weak crust, then marks
// the tracers within the fault zone below the plate boundary at `time` as
// weak crust (type 1).
void reinsert_pannorweakfault(TracerStore& ts, double time, plate_file_state& st);

}  // namespace orv
