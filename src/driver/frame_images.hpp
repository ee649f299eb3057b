// The images step of a frame: "    ...plotting", the offsets of a fixed
// continent, and the image driver over the main program's fields.
#pragma once

#include "driver/fields.hpp"
#include "images/frame_quantities.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Renders the images of frame io.inum on every process (the caller skips
// it on the Yin-Yang shell); the tracer images show the tracers of ts, the
// derived quantities come from the frame's products. Collective.
void frame_images(FieldArrays& f, const TracerStore& ts, FrameProducts& prod);

}  // namespace orv
