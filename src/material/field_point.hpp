// The composition and melt fractions of one cell, gathered from the
// multi-component fields into small buffers, for the per-point lookups.
#pragma once

#include <array>
#include <span>

#include "base/farray.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"

namespace orv {

// Entry `index` (1-based registry number) of one point's composition or
// melt vector v, 0 when the field is absent (index -1) or beyond v.
inline double entry(std::span<const double> v, int index) {
  return index > 0 && index <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(index - 1)] : 0.0;
}

struct PointFractions {
  std::array<double, 25> cbuf{}, fbuf{};
  int nc = 0, nm = 0;

  PointFractions() : nc(comppars.ncompfields), nm(meltstuff.nmeltfields) {}
  // Composition and melt of cell (ix, iy, iz, ib); fields absent from a run
  // (one-element placeholder arrays) read as empty.
  void load(const FView<const double, 5>& c, const FView<const double, 5>& f, int ix, int iy, int iz, int ib) {
    for (int i = 1; i <= nc; ++i) cbuf[i - 1] = c(ix, iy, iz, ib, i);
    for (int i = 1; i <= nm; ++i) fbuf[i - 1] = f(ix, iy, iz, ib, i);
  }
  // Mean of two cells (a face between them).
  void load_mean(const FView<const double, 5>& c, const FView<const double, 5>& f, int ax, int ay, int az, int bx, int by, int bz,
                 int ib) {
    for (int i = 1; i <= nc; ++i) cbuf[i - 1] = 0.5 * (c(ax, ay, az, ib, i) + c(bx, by, bz, ib, i));
    for (int i = 1; i <= nm; ++i) fbuf[i - 1] = 0.5 * (f(ax, ay, az, ib, i) + f(bx, by, bz, ib, i));
  }
  std::span<const double> c() const { return {cbuf.data(), static_cast<std::size_t>(nc)}; }
  std::span<const double> f() const { return {fbuf.data(), static_cast<std::size_t>(nm)}; }
};

}  // namespace orv
