// One frame of output: every field file that group ioin switches on, each
// named by the output stem, its suffix and the frame number io.inum. The
// derived quantities of the frame's table (strain rate, stress,
// dissipation, Lyapunov exponents, residuals, phase index, tracers per
// cell, advected temperature, composition composite) come from the frame's
// products, which the images and the profiles share. The temperature file
// "_t" is written last, so a frame whose "_t" file exists is complete; that
// is what the continuation search looks for.
#pragma once

#include "base/farray.hpp"
#include "images/frame_quantities.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// The fields of the frame, as the run holds them (the calling process's
// sub-block with one ghost layer; layouts of the field arrays). Arrays of a
// feature that is off may hold a single element: their switches are off.
struct frame_fields {
  FView<const double, 4> temp;
  FView<const double, 5> u;
  FView<const double, 4> rho;
  FView<const double, 5> eta;    // slot 1: cell-centre viscosity
  FView<const double, 5> tcond;  // column 3: vertical faces
  FView<const double, 5> comp;
  FView<const double, 5> fmelt;
  FView<const double, 5> vmelt;  // column 1: melt velocity
  FView<const double, 4> age;
  FView<const double, 3> agesurf;
  FView<const double, 4> nmelt;
  FView<const double, 5> ut, up;
  const TracerStore* tracers = nullptr;  // the run's tracers (with tracers on)
};

// Writes the frame on every process (collective); every process must call
// it for the same frame. `prod` holds the frame's derived quantities.
void write_frame(const frame_fields& f, FrameProducts& prod, int istep, double total_time);

}  // namespace orv
