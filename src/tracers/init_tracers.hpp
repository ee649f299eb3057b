// Creation of the tracers of a run at start-up: the tracer switches are
// reconciled and announced, the record layout and tables built, the store
// sized and allocated, the mean compositions of the tracer region computed,
// and the store filled by random or lattice placement.
#pragma once

#include "tracers/tracer_store.hpp"

namespace orv {

// Runs on every process, once, after the grid, the reference state and the
// composition registry exist. Without tracers it only switches the
// tracer-dependent options off. In mode "read" the tracers come from a file
// only when the input layer has been chosen (io.use_old_input, set by
// check_io or choose_input_layer); otherwise the store stays empty. Read tracers keep the
// masses and the ideal mass of the file. Collective.
void init_tracers(TracerStore& ts);

// Turns coordinates drawn uniformly in x0..x1 and z0..z1 into coordinates
// uniform in volume (spherical, cylindrical and axisymmetric shapes).
void trpos_eqvol_transform(double& x, double x0, double x1, double& z, double z0, double z1);

}  // namespace orv
