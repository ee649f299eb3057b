// Multigrid Stokes solves in spherical geometry driven by a density anomaly
// of one spherical harmonic with variable viscosity: the fields, the solve
// with its printed residuals, and the harmonics of the annulus and the
// Yin-Yang shell.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "parallel/message.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "stokes/stokes_solve.hpp"
#include "stokes_test_fields.hpp"
#include "stokes/stokes_settings.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::shelltest {

using stokestest::Fields;

inline constexpr double pi = 3.141592653589793;

// The largest of the four scaled residual norms of the last cycle line
// printed (process 0; -1 when no cycle ran), and whether the solve warned
// that it missed its target.
struct SolveOutput {
  double last = -1;
  bool warned = false;
};

inline SolveOutput read_output(const std::string& out) {
  SolveOutput r;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("CONVERGENCE CRITERION NOT SATISFIED") != std::string::npos) r.warned = true;
    if (line.rfind("  Cycle & rrms :", 0) != 0) continue;
    std::istringstream nums(line.substr(16 + 4 + 10));
    double v, m = 0;
    while (nums >> v) m = std::max(m, v);
    r.last = m;
  }
  return r;
}

// Buoyancy of one harmonic, shape(theta, phi, block) times sin(pi (r - rcmb)),
// at the z-faces; viscosity growing a hundredfold towards the top.
struct Shell {
  Fields f;
  SolverData sd{stokes_settings_of_records(), ::testsupport::walls()};
  template <class Shape>
  Shell(const geominfo& g, Shape shape) : f(g) {
    const int nzt = grid.nztot;
    stokestest::set_viscosity(f, g, [&](int, int, int k, int) { return std::exp(std::log(100.0) * (k + 0.5) / nzt); });
    f.u.fill(0.0);
    f.rhs.fill(0.0);
    for (int b = 1; b <= f.nb; ++b)
      for (int k = 1; k < f.nz; ++k)
        for (int j = 0; j < f.ny; ++j)
          for (int i = 0; i < f.nx; ++i) {
            const double th = grid.theta0 + (g.ix0 + i + 0.5) * g.dx, ph = grid.phi0 + (g.iy0 + j + 0.5) * g.dy;
            f.rhs(i, j, k, b, 3) =
                shape(th, ph, g.ib0 + b) * std::sin(pi * (g.rad(0, k) - grid.r_cmb) / grid.domain_depth);
          }
  }
  SolveOutput solve(double errmax) {
    const geominfo& g = grid.gl;
    writable(control).quiet = false;
    testing::internal::CaptureStdout();
    multigrid_solve(f.u.view(), {}, {}, {}, f.rho.view(), f.eta.view(), f.rhs.view(), errmax, viscostuff.eta_conv, sd);
    const std::string out = testing::internal::GetCapturedStdout();
    writable(control).quiet = true;
    SolveOutput r = read_output(out);
    // Only process 0 prints.
    double v[2] = {r.last, r.warned ? 1.0 : 0.0};
    grhigh(v, 2, g);
    r.last = v[0];
    r.warned = v[1] != 0;
    return r;
  }
  double vmax() const {
    double m = 0;
    for (int c = 1; c <= 3; ++c)
      for (int b = 1; b <= f.nb; ++b)
        for (int k = 0; k < f.nz; ++k)
          for (int j = 0; j < f.ny; ++j)
            for (int i = 0; i < f.nx; ++i) m = std::max(m, std::abs(f.u(i, j, k, b, c)));
    grhigh(&m, 1, grid.gl);
    return m;
  }
};

inline double annulus_shape(double, double ph, int) { return std::cos(2 * ph); }

// x z / r^2 of the position in the frame of block 1 (block 2's axes 1, 2, 3
// are block 1's -1, 3, 2): one harmonic of degree 2 over the whole shell.
inline double shell_shape(double th, double ph, int block) {
  const double x = std::sin(th) * std::cos(ph), y = std::sin(th) * std::sin(ph), z = std::cos(th);
  return block == 1 ? x * z : -x * y;
}

}  // namespace orv::shelltest
