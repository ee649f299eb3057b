// Image rasters: one palette index per pixel, row-major, row 0 at the top.
// The renderers paint into a window of a raster: a rectangle of `nhp`
// columns by `nvp` rows whose top-left pixel is (c0, r0) of a raster with
// rows of `ld` pixels. A window may reach past the raster's right or lower
// edge: its pixels there are not drawn (the clip `cw` x `ch`), so that a
// window never wraps into the next row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "base/fatal.hpp"

namespace orv {

struct PixWindow {
  std::span<std::uint8_t> pix;  // the whole raster
  int ld = 0;                   // pixels per raster row
  int c0 = 0, r0 = 0;           // top-left pixel of the window in the raster
  int nhp = 0, nvp = 0;         // window width and height
  int cw = 0, ch = 0;           // the part of the window inside the raster

  bool inside(int c, int r) const { return c >= 0 && c < cw && r >= 0 && r < ch; }
  std::uint8_t& at(int c, int r) const {
    const long k = static_cast<long>(r0 + r) * ld + c0 + c;
    ORV_ASSERT(inside(c, r) && k >= 0 && k < static_cast<long>(pix.size()), "PixWindow",
               "pixel (" + std::to_string(c) + "," + std::to_string(r) + ") outside the window");
    return pix[static_cast<std::size_t>(k)];
  }
  // Sets a pixel when it lies inside the window; pixels outside are skipped.
  void set(int c, int r, std::uint8_t v) const {
    if (inside(c, r)) at(c, r) = v;
  }
  void fill(std::uint8_t v) const {
    for (int r = 0; r < ch; ++r)
      for (int c = 0; c < cw; ++c) at(c, r) = v;
  }
  // A window of `w` x `h` pixels at (c, r) of this one, clipped to this
  // window's drawable part.
  PixWindow sub(int c, int r, int w, int h) const {
    PixWindow s = *this;
    s.c0 = c0 + c;
    s.r0 = r0 + r;
    s.nhp = w;
    s.nvp = h;
    s.cw = std::max(0, std::min(w, cw - c));
    s.ch = std::max(0, std::min(h, ch - r));
    return s;
  }
};

// A whole raster of `nhp` x `nvp` pixels held in `pix` (at least nhp*nvp bytes).
inline PixWindow whole_raster(std::span<std::uint8_t> pix, int nhp, int nvp) {
  ORV_CHECK(static_cast<long>(nhp) * nvp <= static_cast<long>(pix.size()),
            "image of " + std::to_string(nhp) + " x " + std::to_string(nvp) + " pixels exceeds its buffer");
  return PixWindow{pix, nhp, 0, 0, nhp, nvp, nhp, nvp};
}

}  // namespace orv
