// The images step of a frame: "    ...plotting", the offsets of a fixed
// continent, and the image driver over the main program's fields.
#pragma once

#include "conditions/raft_state.hpp"
#include "images/frame_quantities.hpp"
#include "images/plot_frame.hpp"

namespace orv {

// Renders the images of frame `inum` on every process (the caller skips it
// on the Yin-Yang shell) from the frame's fields and products, keeping
// what carries over to the next frame in `images`; a fixed raft drawn at
// its current place gives the offsets from `rafts`. Collective.
void frame_images(ImageState& images, FrameProducts& prod, int inum, const RaftState& rafts);

}  // namespace orv
