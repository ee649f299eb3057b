// Grids and fields of the rheology tests: a box or shell built by the
// start-up grid set-up, viscosity fields sized for a level, and a cell field
// filled from a function of the global cell index.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "base/farray.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/geominfo.hpp"
#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"

namespace orv::rheotest {

// Default parameters, a box of nx x ny x nz cells (aspect ratios nx/nz and
// ny/nz, so square cells), the isotropic slot layout with law `law`.
inline void box(int nx, int ny, int nz, const char* law = "a") {
  testgrid::Shape s;
  s.nxtot = nx;
  s.nytot = ny;
  s.nztot = nz;
  testgrid::build(s);
  writable(viscostuff).visc_interp_law = law;
  set_viscosity_slots();
}

inline FArray<double, 5> visc_field(const geominfo& g, double v = 1.0) {
  FArray<double, 5> e(visc_field_bounds(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  e.fill(v);
  return e;
}

inline FArray<double, 4> cell_field(const geominfo& g, double v = 1.0) {
  FArray<double, 4> a(scalar_layout(g));
  a.fill(v);
  return a;
}

// Slot `slot` of every cell of the sub-block (ghosts included) from f of the
// global index, the indices clamped into the domain (zero-gradient walls).
inline void fill_global(FView<double, 5> e, int slot, const geominfo& g, int nxg, int nyg, int nzg,
                        const std::function<double(int, int, int, int)>& f) {
  auto clamp = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int k = -1; k <= g.nzpn; ++k)
      for (int j = -1; j <= g.nypn; ++j)
        for (int i = -1; i <= g.nxpn; ++i)
          e(i, j, k, ib, slot) =
              f(clamp(g.ix0 + i, nxg), clamp(g.iy0 + j, nyg), clamp(g.iz0 + k, nzg), g.ib0 + ib);
}

}  // namespace orv::rheotest

namespace orv::rheotest {
inline std::array<Range, 5> vp_bounds_of(const geominfo& g) { return vp_layout(g); }
}  // namespace orv::rheotest
