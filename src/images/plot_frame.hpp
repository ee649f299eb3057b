// The image driver: at each frame one image per field switched on in
// parameter group plot, each derived from the run's fields, coloured with
// one of the three palettes and rendered as a slice (slices.hpp) into a
// file named by the plot stem, a 5-character suffix and the frame number.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "images/frame_quantities.hpp"
#include "images/palettes.hpp"
#include "images/slices.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// The fields the images show: read-only views of the finest grid's arrays
// (scalar, velocity-pressure or multi-component layout). Arrays of features
// that are off may hold a single element.
struct FrameFields {
  FView<const double, 4> temp;   // temperature
  FView<const double, 5> v;      // velocity and pressure
  FView<const double, 5> eta;    // viscosity, slot 1 the cell centre
  FView<const double, 4> rho;    // density handed to the solver
  FView<const double, 5> tcond;  // conductivity on the x, y, z faces (components 1..3)
  FView<const double, 4> cp;     // effective heat capacity
  FView<const double, 4> expan;  // effective thermal expansivity
  FView<const double, 5> c;      // composition fields
  FView<const double, 4> cont_nrc;  // continent number of each cell (continents on tracers)
  FView<const double, 5> f;      // melt fractions
  FView<const double, 5> vmelt;  // vertical melt velocity (component 1), multi-component layout
  FView<const double, 4> age;    // tracer age (tracers_timemelt)
  FView<const double, 4> nmelt;  // melting count (tracers_timemelt)
  FView<const double, 5> rhs;    // Stokes right-hand side
  const TracerStore* tracers = nullptr;  // the run's tracers (with tracers on)
  // The frame's derived quantities, shared with the field files and the
  // profiles; without them the images compute their own (once per call).
  FrameProducts* products = nullptr;
};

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

// The message that ends a run whose image switches ask for a field this
// build cannot produce, or whose pixel budget npix is below 4 or above
// 10^8; an empty text when every switched-on image can be made. Reads the
// records after the option checks.
std::string unavailable_image_feature();

// The images of frame `inum` (plot stem `filestem`), with the continent
// offsets `xoffset`, `yoffset` and the offset velocities. Called by every
// process at each frame (not on the Yin-Yang shell). Collective.
void plot_frame(ImageState& st, const FrameFields& fr, const std::string& filestem, int inum, double xoffset,
                double yoffset, double vxoffset, double vyoffset);

// Renders scalar field a (finest grid) as image plot_file_stem + cen of
// frame io.inum with palette 1, autoscaled, without dots or arrows: a
// debugging aid. Collective.
void plot_debug_slices(FView<const double, 4> a, const std::string& cen);

}  // namespace orv
