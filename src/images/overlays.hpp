// What is drawn over the field colours of a slice: straight segments,
// velocity arrows, the grid dots and arrows of each kind of section, the
// speed range that scales the arrows, tracer dots, the strain glyph and the
// marks of continental rafts. Dots and arrows use palette index 255 (the
// background colour), some continent marks 0 or 1; all are clipped to their
// window. Each process draws its own cells and tracers only; the merge of
// the rasters combines them.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"
#include "images/raster.hpp"
#include "images/section_planes.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Colour of dots and arrows.
inline constexpr std::uint8_t overlay_colour = 255;

// Straight segment from (ix0, iz0) to (ix1, iz1) (column, row) in colour
// icol: the longer of the two extents is stepped pixel by pixel, the other
// coordinate rounded (halves away from zero). Pixels outside the window
// are skipped; a segment of zero length sets its one pixel.
void draw_line(const PixWindow& w, int ix0, int iz0, int ix1, int iz1, std::uint8_t icol);

// Arrow of pixel vector (adx, adz) centred on (ix0, iz0): a shaft and two
// barbs of half its length at +-45 degrees at the head. A zero vector
// draws a single pixel.
void arrow(const PixWindow& w, int ix0, int iz0, double adx, double adz, std::uint8_t icol);

// Strain glyph of elongation e centred on (ix0, iz0): a bar along (adx,
// adz) shortened by sqrt(e) and a double-headed arrow across it lengthened
// by sqrt(e) (the factor 1 for e = 0, at most 10, and 10 for a negative or
// NaN e).
void strainarrow(const PixWindow& w, int ix0, int iz0, double adx, double adz, double e, std::uint8_t icol);

// Geometry of an annulus image of angular width dangle in a window of
// nhp x nvp pixels: the height z0 of its lowest point above the centre and
// the scale j in pixels per length unit.
struct AnnulusFrame {
  double z0 = 0, j = 0;
};
AnnulusFrame annulus_frame(double dangle, int nhp, int nvp);

// Whether the 2-D section imaged is an annulus (a 2-D cylindrical or
// spherical run) rather than a box.
bool annulus_section();

// Tracer dots (colour 255) of the local tracers of block 1: x-z sections
// (positions shifted back by the image's x offset xoffset, as the field
// is), y-z sections (y offset yoffset), both as box or annulus after
// annulus_section(); horizontal sections (colour 0, no offset). A tracer on
// the bottom of a box lies on the row below the window and is not drawn.
void plot_xz_tracers(const TracerStore& ts, const PixWindow& w, double xoffset);
void plot_yz_tracers(const TracerStore& ts, const PixWindow& w, double yoffset);
void plot_xy_tracers(const TracerStore& ts, const PixWindow& w);

// Marks of the continental rafts: the top three rows over each raft's
// extent in x-z (colour 255; the current centre with cont_offsetplot, else
// the start position) and y-z sections (colour 0, current centre),
// wrapped around a periodic box; the outline of each raft's square in
// horizontal sections (colour 0, wrapped); eleven arcs just below the
// surface of an annulus of angular width dangle drawn with scale j and
// bottom z0 (colour 1). rafts: the rafts as they stand (those of the wall
// values in force).
void plot_xz_cont(const RaftState& rafts, const PixWindow& w);
void plot_yz_cont(const RaftState& rafts, const PixWindow& w);
void plot_xy_cont(const RaftState& rafts, const PixWindow& w);
void plot_cyl_cont(const RaftState& rafts, const PixWindow& w, double z0j, double dangle, double j);

// Global minimum and maximum cell speed of the velocity-pressure field v
// (finest grid layout), each cell's velocity the mean of its two faces in
// every direction. Collective over the finest grid's mesh.
void gvec_minmax(FView<const double, 5> v, double& vmin, double& vmax);

// Grid dots (dots and not arrows) or velocity arrows (arrows) of a box
// vertical section of height-normalised z table zc (0:1, -1:nz): dots at the
// cell centres, arrows of scale nvp / (nztot vmax) centred there.
// `round_column` rounds the arrows' centre column to the nearest pixel
// (y-z sections) instead of truncating it (x-z sections).
void vertical_section_overlay(const VerticalPlane& p, const PixWindow& w, bool dots, bool arrows, double vmax,
                              FView<const double, 2> zc, bool round_column);

// The same for the horizontal section of local level iz of the scalar
// field's grid (velocity v), arrows of scale nvp / (nytot vmax).
void horizontal_section_overlay(FView<const double, 5> v, int iz, int nx, int ny, const PixWindow& w, bool dots,
                                bool arrows, double vmax);

// The same for an annulus section drawn with scale j (pixels per length)
// and bottom z0 (see cyl_slice), angular width dangle, z table zc in model
// units; arrows scaled to the pixel height of a mid-depth cell per unit
// speed.
void annulus_overlay(const VerticalPlane& p, const PixWindow& w, bool dots, bool arrows, double vmax,
                     FView<const double, 2> zc, double dangle, double j, double z0);

}  // namespace orv
