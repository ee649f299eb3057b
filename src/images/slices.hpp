// Slice rendering: one scalar field (finest grid, one ghost layer, block 1)
// turned into a raster of palette indices along a vertical section (2-D
// box or 2-D annulus) or a montage of sections (3-D), merged over the
// processes and written as an image file.
//
// Colour indices: 0 marks a pixel this process does not own (the neutral
// element of the merge, a bitwise OR), 2 to 252 carry field values (7 is
// never produced: it is stored as 6), 255 is background and overlay.
// Every process paints only the pixels nearest to its own cells; pixels
// between two processes' cells are painted by both with the same value.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"
#include "images/palettes.hpp"
#include "images/raster.hpp"
#include "images/section_planes.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Colour index of value u in the range [amin, amax]: NaN and values above
// amax take 252, values at or below amin 2, others lround(250 t + 2) with t
// the fraction of the range; 7 becomes 6.
int colour_index(double u, double amin, double amax);

struct ImageSize {
  int nhp = 0, nvp = 0;
};
// Image of a 2-D box of aspect ratio `aspect` within `budget` pixels.
ImageSize box_image_size(double aspect, long budget);
// Image of a 2-D annulus of angular width `dangle` (radians) within `budget` pixels.
ImageSize annulus_image_size(double dangle, long budget);

// Colour range of a 2-D image with autoscaling: global minimum and maximum
// (NaN ignored) of the interior cells of block 1 in the plane y = 0 (`xz`)
// or x = 0, the maximum then moved up by 1 % of its magnitude, so that the
// padding widens the range of a negative field too. Collective.
void autoscale_range_2d(FView<const double, 4> a, bool xz, double& amin, double& amax);

// Box vertical sections of the plane of global y index iy (x-z) or global
// x index ix (y-z) into window w; zc the height table (0:1, -1:nz)
// normalised to the depth. A process that does not hold the plane sets its
// window to 0. Grid dots or velocity arrows (v, scale vmax) follow.
void xz_slice(FView<const double, 4> a, double amin, double amax, int iy, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax, FView<const double, 2> zc);
void yz_slice(FView<const double, 4> a, double amin, double amax, int ix, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax, FView<const double, 2> zc);

// Horizontal section of global level iz into window w.
void xy_slice(FView<const double, 4> a, double amin, double amax, int iz, const PixWindow& w, bool dots, bool arrows,
              FView<const double, 5> v, double vmax);

// Annulus section of the plane p (angle along the section, radius
// vertically; velocity along the section tangential, vertical radial) of
// angular width dangle, with the z table zc in model units. Pixels outside
// the shell or the sector are background (255). `rafts` (when given) adds
// the marks of those continental rafts below the surface.
void cyl_slice(const VerticalPlane& p, double amin, double amax, const PixWindow& w, bool dots, bool arrows,
               const RaftState* rafts, double vmax, FView<const double, 2> zc, double dangle);
// The annulus of the plane y = iy (x-z; width domain_width(1)) or x = ix (y-z; width domain_width(2)).
void xz_cyl_slice(FView<const double, 4> a, double amin, double amax, int iy, const PixWindow& w, bool dots,
                  bool arrows, const RaftState* rafts, FView<const double, 5> v, double vmax,
                  FView<const double, 2> zc);
void yz_cyl_slice(FView<const double, 4> a, double amin, double amax, int ix, const PixWindow& w, bool dots,
                  bool arrows, const RaftState* rafts, FView<const double, 5> v, double vmax,
                  FView<const double, 2> zc);

// The 3-D montage in a raster of pix.size() pixels: an x-z section through
// the middle of the box, one horizontal section per height of zxy
// (fractions of the depth) and a y-z section through the middle, stacked
// vertically. xlen and ylen are the horizontal extents in depths; zc the
// normalised z table. Returns the montage's size; a budget too small for it
// ends the run ("npixl"). With `tracers` the vertical sections carry the
// tracer dots, with `rafts` the marks of those continental rafts.
// Collective.
ImageSize plot_3slices(FView<const double, 4> a, double xlen, double ylen, FView<const double, 2> zc,
                       const std::vector<double>& zxy, std::span<std::uint8_t> pix, bool arrows,
                       FView<const double, 5> v, bool autoscale, double fmin, double fmax,
                       const TracerStore* tracers = nullptr, const RaftState* rafts = nullptr);

// b := a shifted horizontally by (xo, yo) (periodically within this
// process's block, bilinear between cells) plus ao on every element; an
// exact copy when both offsets are 0. a and b have the same bounds, x and y
// from -1 to n + xyghost, components last.
void offset(FView<const double, 5> a, FView<double, 5> b, double ax, double ay, double xo, double yo, double ao);

// Horizontal offsets of the images: x, y and the velocity offsets.
struct ImageOffsets {
  double x = 0, y = 0, vx = 0, vy = 0;
};

// Renders field a (with velocity v for the arrows) into the raster `pix`,
// whose size is the pixel budget, by the geometry of the run, merges the
// processes' rasters and writes the image named by `file` (trailing blanks
// removed), the 5-character suffix `cen` and frame `inum`, of type `imgtype`
// (empty: the imgtype setting). With cont_rafts the marks of `rafts` (the
// rafts of the wall values in force; none when not given) are drawn; with
// `tracers` the dots of this process's tracers are drawn last. Every
// process must call it.
void plot_pxm_slices(FView<const double, 4> a, FView<const double, 5> v, double z_xyslice, std::span<std::uint8_t> pix,
                     bool dots, bool arrows, bool autoscale, double fmin, double fmax, const Palette& pal,
                     const std::string& file, const std::string& cen, int inum, const ImageOffsets& off,
                     const TracerStore* tracers = nullptr, const std::string& imgtype = {},
                     const RaftState* rafts = nullptr);

}  // namespace orv
