// mpi-procs: 1 2 4 8
// The geoid of a one-layer density anomaly A Re(Y_lm) on the Yin-Yang shell,
// without boundary density contrasts: the surface coefficient follows the
// thin-shell law (A/2) r^(l+2)/r_surf^(l+1) dr/(2l+1) (beta times that in a
// dimensional run), degrees 0 and 1 are 0, and the coefficients equal, to
// rounding, those of a quadrature over the whole grid made by each process
// alone, whatever the process layout.
#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/geoid.hpp"
#include "diagnostics/gravity_potential.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/halo_test_grid.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

constexpr int lmax = 4, layer = 2, l0 = 3, m0 = 2;
constexpr double amp = 0.3;

double anomaly(double th, double ph) { return amp * ylm(th, ph, l0, m0).real(); }

// The surface geoid coefficient from the whole grid, on this process alone:
// the anomaly layer's quadrature with the overlap weights, its mean removed
// as the transform removes it, then the thin-shell sum.
cplx reference_geoid(int l, int m) {
  const int nx = grid.nxtot, ny = grid.nytot;
  auto centre = [&](int i, int j, int b, double& th, double& ph) {
    th = (i + 0.5) * grid.dx + grid.theta0;
    ph = (j + 0.5) * grid.dy + grid.phi0;
    if (b == 2) {
      double t1, p1;
      yintoyang(th, ph, t1, p1);
      th = t1;
      ph = p1;
    }
  };
  double mean = 0;
  for (int b = 1; b <= 2; ++b)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        double th, ph;
        centre(i, j, b, th, ph);
        mean += grid.dareag(i, j) * anomaly(th, ph);
      }
  mean /= grid.garea;
  cplx c = 0;
  for (int b = 1; b <= 2; ++b)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        double th, ph;
        centre(i, j, b, th, ph);
        c += (anomaly(th, ph) - mean) * std::conj(ylm(th, ph, l, m)) * grid.dareag(i, j);
      }
  const double r = layer_radius(layer), dr = layer_thickness(layer);
  return c * std::pow(r, l + 2) / std::pow(grid.r_surf, l + 1) * dr / double(2 * l + 1);
}

TEST(Geoid, OneLayerAnomalyOnEveryLayout) {
  testgrid::Shape s;
  s.yinyang = true;
  s.minoverlap = true;
  s.nxtot = 16;
  s.nytot = 48;
  s.nztot = 4;
  testgrid::build(s);
  writable(control).quiet = true;
  writable(refstat).drho_surf = 0;
  writable(refstat).drho_cmb = 0;
  const geominfo& g = grid.gl;

  FArray<double, 4> rho(scalar_layout(g));
  rho.fill(1.0);
  if (layer >= g.iz0 && layer < g.iz0 + g.nzpn)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) {
          double th, ph;
          cell_centre_angles(ix, iy, ib, th, ph);
          rho(ix, iy, layer - g.iz0, ib) += anomaly(th, ph);
        }
  FArray<double, 4> cs(Range{1, 2}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
  FArray<double, 4> geoidr(cs.bounds()), cs_out(cs.bounds());
  FArray<cplx, 3> geoid_lm(Range{1, 2}, Range{0, lmax}, Range{0, lmax}), cs_lm(geoid_lm.bounds());

  for (const bool dimensional : {false, true}) {
    SCOPED_TRACE(dimensional ? "dimensional" : "non-dimensional");
    writable(control).dimensional_units = dimensional;
    writable(refstat).grav0 = dimensional ? 9.81 : 1.0;
    const double beta = gcoeff() / refstat.grav0;
    const double scale = dimensional ? beta : 1.0;
    calc_geoid(rho, cs, lmax, geoid_lm, geoidr, cs_lm, cs_out);

    const double r = layer_radius(layer), dr = layer_thickness(layer);
    const double law = amp / 2 * std::pow(r, l0 + 2) / std::pow(grid.r_surf, l0 + 1) * dr / (2 * l0 + 1);
    EXPECT_NEAR(geoid_lm(2, l0, m0).real(), scale * law, 2e-3 * scale * law);
    EXPECT_NEAR(geoid_lm(2, l0, m0).imag(), 0.0, 2e-3 * scale * law);
    for (int l = 0; l <= lmax; ++l)
      for (int m = 0; m <= l; ++m) {
        if (l <= 1) {
          EXPECT_EQ(geoid_lm(1, l, m), cplx(0, 0));
          EXPECT_EQ(geoid_lm(2, l, m), cplx(0, 0));
          EXPECT_EQ(cs_lm(2, l, m), cplx(0, 0));
          continue;
        }
        const cplx ref = scale * reference_geoid(l, m);
        EXPECT_NEAR(std::abs(geoid_lm(2, l, m) - ref), 0.0, 1e-11 * scale * law) << l << " " << m;
        // The flat boundaries are shifted by their geoid height.
        EXPECT_NEAR(std::abs(cs_lm(2, l, m) - beta * geoid_lm(2, l, m) / scale), 0.0, 1e-12 * beta * law);
      }
  }
  writable(control).dimensional_units = false;
}

}  // namespace
}  // namespace orv
