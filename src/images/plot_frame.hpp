// The image driver: at each frame one image per image row of the table of
// frame outputs (frame_outputs.hpp) that group plot switches on, in the
// table's order, coloured with the row's palette and rendered as a slice
// (slices.hpp) into a file named by the plot stem, the row's 5-character
// suffix and the frame number.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "images/frame_quantities.hpp"
#include "images/palettes.hpp"
#include "images/slices.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// What the image driver keeps from frame to frame for the whole run; the
// settings of group plot stay as read.
struct ImageState {
  bool got_pal = false;
  PaletteSet pal{};
  FArray<double, 4> temp_last;  // temperature at the previous "_dT" image
  // The type of the image files, set at the first frame: imgtype, or "ppm"
  // when imgtype asks for "png" and the png writer is not built in.
  std::string imgtype;
};

// log10(x) for x > 0, 0 for x = 0, log10(|x|) otherwise (NaN stays NaN).
double log10check(double x);

// The images of frame `inum` (plot stem `filestem`), with the continent
// offsets `xoffset`, `yoffset` and the offset velocities. The derived
// quantities come from `products`, the frame's products that the field
// files and the profiles share (over the same fields `fr`); without them
// the call computes its own. Called by every process at each frame (not on
// the Yin-Yang shell). Collective.
void plot_frame(ImageState& st, const FrameFields& fr, const std::string& filestem, int inum, double xoffset,
                double yoffset, double vxoffset, double vyoffset, FrameProducts* products = nullptr);

// Renders scalar field a (finest grid) as image plot_file_stem + cen of
// frame `inum` with palette 1, autoscaled, without dots, arrows or raft
// marks: a debugging aid. Collective.
void plot_debug_slices(FView<const double, 4> a, const std::string& cen, int inum);

}  // namespace orv
