// Helpers of the image tests: a grid of any shape built by the start-up grid
// set-up, fields from functions of the global cell position, and a PNG
// decoder (libpng) that returns the pixels and the file gamma.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "images/palettes.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "../parallel/grid_setup_fixture.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/plotpars.hpp"

namespace orv::imgtest {

struct Shape {
  std::string shape = "cartesian";
  int nxtot = 8, nytot = 1, nztot = 4;
  double ar1 = 2, ar2 = 1;
  std::string x_bc = "nn", y_bc = "nn";
};

// Builds the grid over all processes (collective) with every parameter at
// its default otherwise; the set-up's printing is kept out of the output.
inline void build(const Shape& s) {
  gridtest::build_shape(s.shape, s.nxtot, s.nytot, s.nztot, s.ar1, s.ar2, s.x_bc, s.y_bc);
}

// Scalar field of the finest grid, every value (ghosts included) f(x, y, z)
// of the global cell indices.
inline FArray<double, 4> scalar_field(const std::function<double(int, int, int)>& f) {
  const geominfo& g = grid.gl;
  FArray<double, 4> a(scalar_layout(g));
  for (int iz = -1; iz <= g.nzpn; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) a(ix, iy, iz, 1) = f(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz);
  return a;
}

// Velocity-pressure field, every value f(component, x, y, z).
inline FArray<double, 5> vp_field(const std::function<double(int, int, int, int)>& f) {
  const geominfo& g = grid.gl;
  FArray<double, 5> a(vp_layout(g));
  for (int c = 1; c <= 4; ++c)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn + 1; ++iy)
        for (int ix = -1; ix <= g.nxpn + 1; ++ix) a(ix, iy, iz, 1, c) = f(c, g.ix0 + ix, g.iy0 + iy, g.iz0 + iz);
  return a;
}

struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  bool interlaced = false;
  int bit_depth = 0, colour_type = 0;
  double gamma = 0;
  std::vector<unsigned char> rgb;  // 3 bytes per pixel, row-major, top row first
  const unsigned char* at(int c, int r) const { return &rgb[3 * (static_cast<std::size_t>(r) * width + c)]; }
};

// Reads an 8-bit RGB PNG with libpng.
inline Decoded decode_png(const std::string& path) {
  Decoded d;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(fp);
    d.ok = false;
    return d;
  }
  png_init_io(png, fp);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.bit_depth = png_get_bit_depth(png, info);
  d.colour_type = png_get_color_type(png, info);
  d.interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  png_get_gAMA(png, info, &d.gamma);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d.rgb.resize(static_cast<std::size_t>(3) * d.width * d.height);
  std::vector<png_bytep> rows(d.height);
  for (int r = 0; r < d.height; ++r) rows[r] = d.rgb.data() + static_cast<std::size_t>(3) * d.width * r;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(fp);
  d.ok = true;
  return d;
}

// The palette entry of a colour (-1 when none has it; the lowest entry wins).
inline int entry_of(const Palette& pal, const unsigned char* rgb) {
  for (int j = 0; j < 256; ++j)
    if (pal[3 * j] == rgb[0] && pal[3 * j + 1] == rgb[1] && pal[3 * j + 2] == rgb[2]) return j;
  return -1;
}

inline Palette jet() {
  Palette p{};
  build_palette("jet", "black", p);
  return p;
}

// Decoded pixels against expected palette entries: want(c, r) gives the
// entry of pixel (c, r), or -1 to skip it. A neighbouring entry counts as a
// rounding difference (a value on the boundary between two entries).
struct PixelReport {
  long checked = 0, exact = 0, wrong = 0;
  std::string first_wrong;
};
inline PixelReport compare_pixels(const Decoded& d, const Palette& pal, const std::function<int(int, int)>& want) {
  PixelReport rep;
  for (int r = 0; r < d.height; ++r)
    for (int c = 0; c < d.width; ++c) {
      const int w = want(c, r);
      if (w < 0) continue;
      ++rep.checked;
      const int got = entry_of(pal, d.at(c, r));
      if (got == w) {
        ++rep.exact;
      } else if (got < 0 || std::abs(got - w) > 1 || w == 255 || got == 255) {
        if (rep.wrong++ == 0)
          rep.first_wrong = "pixel (" + std::to_string(c) + "," + std::to_string(r) + "): entry " +
                            std::to_string(got) + ", expected " + std::to_string(w);
      }
    }
  return rep;
}

// Every checked pixel right to within one entry, and nearly all exactly.
#define EXPECT_PIXELS(rep)                                    \
  do {                                                        \
    const ::orv::imgtest::PixelReport r_ = (rep);             \
    EXPECT_GT(r_.checked, 0);                                 \
    EXPECT_EQ(r_.wrong, 0) << r_.first_wrong;                 \
    EXPECT_GE(r_.exact, r_.checked - r_.checked / 100 - 1);   \
  } while (false)

}  // namespace orv::imgtest
