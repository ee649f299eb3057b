// Fields of the Stokes operator tests: a grid of a given shape built by the
// start-up grid routines, the fields of one level, and the viscosity slots
// derived from a cell-centre viscosity by the rheology (geometric means).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/farray.hpp"
#include "conditions/sidesbcs.hpp"
#include "driver/relax_kernel.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/grid_setup_fixture.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "rheology/interp_visc.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/iterpars.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"
#include "stokes/relax_cell.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::stokestest {

// The kernel form that the settings' relax_kernel selects, bound to a copy
// of the settings as they stand now (each call renews the one copy that
// every such form reads) and to the tests' wall values, and the settings'
// damping: what a solver's data made now would start from.
inline RelaxForm kernel_form() {
  static StokesSettings settings;
  settings = stokes_settings_of_records();
  return bound_relax_form(settings, ::testsupport::walls());
}
inline RelaxFactors damping() { return relax_factors_of_settings(stokes_settings_of_records()); }

struct Shape {
  const char* shape = "cartesian";
  int nx = 8, ny = 8, nz = 8;
  double ar1 = 1, ar2 = 1;  // aspect ratios (angles in the spherical shapes)
  const char* x_bc = "rr";
  const char* y_bc = "rr";
};

inline Shape box2d(int n) { return {"cartesian", n, 1, n, 1, 1, "rr", "rr"}; }
inline Shape box3d(int n) { return {"cartesian", n, n, n, 1, 1, "rr", "rr"}; }
inline Shape annulus(int ny, int nz) { return {"spherical", 1, ny, nz, 1, 6.283185307179586, "rr", "ww"}; }
inline Shape patch(int n) { return {"spherical", n, n, n / 2, 0.8, 0.8, "rr", "rr"}; }
inline Shape yinyang(int nx) { return {"yinyang", nx, 3 * nx, nx / 2, 1, 1, "yy", "yy"}; }

// Builds the grid of shape s into record grid (finest record grid.gl) on
// every process, replacing the grid of an earlier case; free-slip top and
// bottom. Collective; the set-up's printing is kept out of the output.
inline void build(const Shape& s) {
  gridtest::build_shape(s.shape, s.nx, s.ny, s.nz, s.ar1, s.ar2, s.x_bc, s.y_bc);
  writable(viscostuff).visc_interp_law = "g";
  set_viscosity_slots();
}

// The fields of one level, the operator's scratch arrays and the cell
// smoother's kept inverses.
struct Fields {
  FArray<double, 5> u, rhs, res, eta;
  FArray<double, 4> rho;
  StokesScratch work;
  CellSmoother cell;
  int nx = 0, ny = 0, nz = 0, nb = 0;
  explicit Fields(const geominfo& g) : nx(g.nxpn), ny(g.nypn), nz(g.nzpn), nb(g.nbpn) {
    u.allocate(vp_layout(g));
    rhs.allocate(vp_layout(g));
    res.allocate(vp_layout(g));
    eta.allocate(halo_layout(g, 0, viscostuff.nviscpoints));
    rho.allocate(scalar_layout(g));
    rho.fill(1.0);
  }
};

// Cell-centre viscosity visc(gx, gy, gz, gb) of the global cell indices in
// the interior, ghosts by the scalar halo update and wall rule; then the
// other slots. Collective.
inline void set_viscosity(Fields& f, const geominfo& g, const std::function<double(int, int, int, int)>& visc) {
  f.eta.fill(0.0);
  FArray<double, 4> c(scalar_layout(f.nx, f.ny, f.nz, f.nb));
  for (int b = 1; b <= f.nb; ++b)
    for (int k = 0; k < f.nz; ++k)
      for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i < f.nx; ++i) c(i, j, k, b) = visc(g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + b);
  scalar_sidesbcs(c, g, -1.0);
  for (int b = 1; b <= f.nb; ++b)
    for (int k = -1; k <= f.nz; ++k)
      for (int j = -1; j <= f.ny; ++j)
        for (int i = -1; i <= f.nx; ++i) f.eta(i, j, k, b, viscostuff.exx) = c(i, j, k, b);
  interp_visc(f.eta.view(), f.rho.view(), g, true);
}

// A smooth field of the global indices, different per component.
inline double smooth(int c, int gx, int gy, int gz, int gb) {
  return std::sin(0.7 * gx + 0.3 * c + 0.2 * gb) * std::cos(0.5 * gy - 0.4 * gz) + 0.1 * c;
}

// Smooth velocity-pressure field and right-hand side, the field's ghosts
// from the halo update and wall rules. Collective.
inline void set_smooth(Fields& f, const geominfo& g) {
  for (int c = 1; c <= 4; ++c)
    for (int b = 1; b <= f.nb; ++b)
      for (int k = -1; k <= f.nz; ++k)
        for (int j = -1; j <= f.ny + 1; ++j)
          for (int i = -1; i <= f.nx + 1; ++i) {
            f.u(i, j, k, b, c) = smooth(c, g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + b);
            f.rhs(i, j, k, b, c) = 0.3 * smooth(5 - c, g.iz0 + k, g.ix0 + i, g.iy0 + j, g.ib0 + b);
          }
  vp_sidesbcs(f.u, g, ::testsupport::walls());
}

}  // namespace orv::stokestest
