// What is drawn over the field colours of a slice: straight segments,
// velocity arrows and the grid dots and arrows of each kind of section,
// and the speed range that scales the arrows. Dots and arrows use palette
// index 255 (the background colour) and are clipped to their window. Each
// process draws its own cells only; the merge of the rasters combines them.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "images/raster.hpp"
#include "images/section_planes.hpp"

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
