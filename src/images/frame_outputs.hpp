// Every output of a frame, one row each: the images, the quantities handed
// to the radial profiles and the field files, in the order the frame
// writes them (images first, then the profiles, then the field files,
// whose temperature file "_t" comes last so that a frame whose "_t" exists
// is complete). Each row names its kind, its suffix, its switch (of group
// ioin or plot), the features it needs besides the switch, and where its
// data come from: a field of the frame, a component of one, a derived
// quantity of the frame's products (frame_quantities.hpp), computed once
// per frame whichever rows ask for it, or a combination of fields, element
// by element. The driver's frame writer iterates the file rows, the image
// driver the image rows and the frame output the profile rows.
//
// The table sits with the derived quantities in images, the lowest folder
// that reaches both their routines and every writer of the rows (output,
// diagnostics, tracers); the driver reaches it from above.
#pragma once

#include <vector>

#include "base/farray.hpp"
#include "images/frame_quantities.hpp"
#include "state/io.hpp"
#include "state/plotpars.hpp"

namespace orv {

enum class FrameOutputKind {
  image,           // an image of a scalar field (plot stem, 5-character suffix)
  profile,         // a scalar quantity handed to the radial profiles
  scalar_file,     // a field file of one scalar field
  vector_file,     // a field file of a velocity-pressure field
  surface_file,    // a field file of surface maps (nfields of them)
  spectrum_file,   // the ASCII spectrum of every layer
  harmonics_file,  // the ASCII spherical-harmonic coefficients of surface maps
  tracer_file,     // the tracers
  basalt_profile,  // the basalt profile of the tracers
};

// How an image shows its field: as it is, or as log10check of it.
enum class ImageScale { as_is, log10 };

// The arrows of an image: from the flow, the flow with the melt velocity
// added, the momentum residuals or the Stokes right-hand side.
enum class ImageArrows { flow, melt_flow, residuals, rhs };

// The colour range of an image: autoscaled; the wall temperatures in force
// (autoscaled with auto_t_scale); or 0 to 1 with palette 3, without grid
// dots and arrows, with the dots of the tracers.
enum class ImageRange { autoscale, wall_temperatures, tracer_dots };

// What a row shows: the member its kind uses (s: a scalar field, or
// surface maps as (1:n, x, y, block); v: a velocity-pressure field; lm:
// coefficients of one layer; spec: coefficients of every layer).
struct FrameData {
  FView<const double, 4> s;
  FView<const double, 5> v;
  FView<const cplx, 3> lm;
  FView<const cplx, 4> spec;
};

// What a row may use besides the frame's products: `work` (scalar layout)
// holds a field that the row combines, valid until the next row's data;
// `previous_temperature` is the temperature at the previous "_dT" image
// (for the images only).
struct FrameWork {
  FArray<double, 4> work;
  FView<const double, 4> previous_temperature;
};

// The data of a row.
using FrameDataFn = FrameData (*)(FrameProducts& p, FrameWork& w);

struct FrameOutputRow {
  FrameOutputKind kind;
  const char* suffix;         // file suffix, or 5-character image suffix
  bool io_t::*write;          // the switch of a file; nullptr otherwise
  bool plotpars_t::*plot;     // the switch of an image; nullptr otherwise
  bool (*needs)(const FrameFields&);  // features needed besides the switch; nullptr for none
  FrameDataFn data;           // nullptr for tracer rows, which write the tracers
  // Images.
  int palette = 3;
  ImageScale scale = ImageScale::as_is;
  ImageArrows arrows = ImageArrows::flow;
  ImageRange range = ImageRange::autoscale;
  // Surface files.
  int nfields = 2;
};

// The table, in the order the frame writes its outputs.
const std::vector<FrameOutputRow>& frame_output_table();

// Whether the row is written this frame: its switch (a profile row has
// none and is always on) and its needs.
bool frame_output_on(const FrameOutputRow& row, const FrameFields& f);

}  // namespace orv
