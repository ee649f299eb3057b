// mpi-procs: 1 2 4 8
// The Stokes operator and the classic smoother give, on every process
// layout, what one process holding the whole grid gives: the residuals of
// all four equations with their norms, and the field after a few Jacobi or
// red-black smoothing steps, on a Cartesian box, a spherical annulus, a
// spherical patch and the Yin-Yang shell, with variable viscosity.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "parallel/geominfo_alloc.hpp"
#include "stokes/relax_all.hpp"
#include "stokes/residuals.hpp"
#include "stokes_test_fields.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using stokestest::Fields;
using stokestest::damping;
using stokestest::kernel_form;

double smooth(int c, int gx, int gy, int gz, int gb) {
  return std::sin(0.7 * gx + 0.3 * c + 0.2 * gb) * std::cos(0.5 * gy - 0.4 * gz) + 0.1 * c;
}

double visc_field(int gx, int gy, int gz, int gb) {
  return std::exp(std::sin(0.9 * gx) + 0.5 * std::cos(0.6 * gy + gz) + 0.3 * gb);
}

struct Result {
  Norms4 rrms0, rmax0, rrms1, rmax1;
  Fields f;
  explicit Result(const geominfo& g) : f(g) {}
};

// Residual of the initial field, then `steps` smoothing steps.
void run(Result& r, const geominfo& g, int steps) {
  Fields& f = r.f;
  stokestest::set_viscosity(f, g, visc_field);
  for (int c = 1; c <= 4; ++c)
    for (int b = 1; b <= f.nb; ++b)
      for (int k = 0; k < f.nz; ++k)
        for (int j = 0; j <= f.ny; ++j)
          for (int i = 0; i <= f.nx; ++i) {
            const int gx = g.ix0 + i, gy = g.iy0 + j, gz = g.iz0 + k, gb = g.ib0 + b;
            f.u(i, j, k, b, c) = smooth(c, gx, gy, gz, gb);
            f.rhs(i, j, k, b, c) = 0.3 * smooth(5 - c, gz, gx, gy, gb);
          }
  vp_sidesbcs(f.u, g, ::testsupport::walls());
  calc_residue_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), g, f.nx, f.ny, f.nz, f.nb,
                   f.res.view(), r.rrms0, r.rmax0, kernel_form(), f.work);
  for (int s = 0; s < steps; ++s)
    relax_all(f.u.view(), f.rho.view(), f.eta.view(), f.rhs.view(), CStencil(), 0.0, g, f.nx, f.ny, f.nz, f.nb,
              r.rrms1, r.rmax1, kernel_form(), damping(), f.work, f.cell);
}

// Largest difference, over this process's owned points of every component
// (the points it solves for), between a field of the layout and the
// whole-grid reference, reduced over all processes.
double field_difference(const FArray<double, 5>& a, const FArray<double, 5>& whole, const geominfo& g) {
  double d = 0;
  for (int c = 1; c <= 4; ++c)
    for (int b = 1; b <= g.nbpn; ++b)
      for (int k = 0; k < g.nzpn; ++k)
        for (int j = 0; j < g.nypn; ++j)
          for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i)
            d = std::max(d, std::abs(a(i, j, k, b, c) - whole(g.ix0 + i, g.iy0 + j, g.iz0 + k, g.ib0 + b, c)));
  if (g.nnodes > 1) grhigh(&d, 1, g);
  return d;
}

void compare_norms(const Norms4& a, const Norms4& b, const std::string& what) {
  for (int e = 0; e < 4; ++e) EXPECT_NEAR(a[e], b[e], 1e-12 * (1 + std::abs(b[e]))) << what << " equation " << e + 1;
}

TEST(StokesOperatorLayouts, ResidualsAndSweepsMatchOneProcess) {
  const stokestest::Shape shapes[] = {stokestest::box3d(8), stokestest::annulus(32, 8), stokestest::patch(8),
                                      stokestest::yinyang(8)};
  for (const stokestest::Shape& s : shapes)
    for (bool rb : {false, true}) {
      stokestest::build(s);
      writable(iterpars).redblack = rb;
      const std::string what = std::string(s.shape) + " " + std::to_string(s.ny) + (rb ? " red-black" : " Jacobi");
      geominfo whole;
      coarse_geominfo(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, 1, 1, 1, 1, whole, grid.gl);
      Result ref(whole);
      run(ref, whole, 3);
      const geominfo& g = grid.gl;
      Result lay(g);
      run(lay, g, 0);
      // The residual before any sweep, then the field after three steps.
      compare_norms(lay.rrms0, ref.rrms0, what + " rrms");
      compare_norms(lay.rmax0, ref.rmax0, what + " rmax");
      Result ref0(whole);
      run(ref0, whole, 0);
      EXPECT_LE(field_difference(lay.f.res, ref0.f.res, g), 1e-12 * ref.rmax0[0]) << what << " residual";
      // The first two steps make no reduction of their norms, as within a
      // level's planned sweeps: the field and the last norms are the same.
      for (int st = 0; st < 3; ++st)
        relax_all(lay.f.u.view(), lay.f.rho.view(), lay.f.eta.view(), lay.f.rhs.view(), CStencil(), 0.0, g, lay.f.nx,
                  lay.f.ny, lay.f.nz, lay.f.nb, lay.rrms1, lay.rmax1, kernel_form(), damping(), lay.f.work,
                  lay.f.cell, st == 2);
      // Red-black colours follow the global indices, so both orders of
      // update give the field of one process.
      compare_norms(lay.rrms1, ref.rrms1, what + " rrms after sweeps");
      compare_norms(lay.rmax1, ref.rmax1, what + " rmax after sweeps");
      EXPECT_LE(field_difference(lay.f.u, ref.f.u, g), 1e-11) << what << " field after sweeps";
      deallocate_geominfo(whole);
    }
}

}  // namespace
}  // namespace orv
