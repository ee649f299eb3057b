// Tracer advection in a rigid rotation: after N steps the position is
// g^N w0 (w the position about the centre as a complex number, g the
// growth factor of the scheme: 1+i theta, 1+i theta-theta^2/2 and the
// fourth-order Taylor polynomial), and the error against the exact rotation
// falls 2, 4 and 16 times when dt halves.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "parallel/field_layout.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_advection.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using cplx = std::complex<double>;
constexpr double omega = 0.8, xc = 0.5, zc = 0.5;

// u = omega x (p - c) in the x-z plane, on every face and ghost.
FArray<double, 5> rotation() {
  const geominfo& g = grid.gl;
  FArray<double, 5> u(vp_layout(g));
  u.fill(0.0);
  for (int k = -1; k <= g.nzpn; ++k)
    for (int j = -1; j <= g.nypn + 1; ++j)
      for (int i = -1; i <= g.nxpn + 1; ++i) {
        const double xf = (g.ix0 + i) * grid.dx, xcen = xf + 0.5 * grid.dx;
        u(i, j, k, 1, 1) = -omega * (grid.zl(1, k) - zc);
        u(i, j, k, 1, 3) = omega * (xcen - xc);
      }
  return u;
}

cplx advect(const FArray<double, 5>& u, int order, double dt, int n, cplx w0) {
  const geominfo& g = grid.gl;
  double p[3] = {xc + w0.real(), 0.0, zc + w0.imag()};
  for (int s = 0; s < n; ++s) advect_point(p, u, g.nxpn, g.nypn, g.nzpn, g.nbpn, 1, dt, order);
  return {p[0] - xc, p[2] - zc};
}

TEST(TracerAdvection, RigidRotationFollowsTheSchemes) {
  TracerStore ts;
  tracertest::start(tracertest::Box{16, 1, 16, false}, ts, [] { writable(tracerstuff).imode_tra = "even"; });
  const FArray<double, 5> u = rotation();
  const cplx w0(0.2, 0.1), i1(0, 1);
  const double T = 1.0;
  for (const bool second : {false, true}) {
    writable(tracerstuff).tracers_interp2ord = second;
    for (int order : {1, 2, 4}) {
      double err_prev = 0;
      for (int n : {20, 40, 80}) {
        const double dt = T / n, th = omega * dt;
        const cplx z = i1 * th;
        const cplx gfac = order == 1   ? 1.0 + z
                          : order == 2 ? 1.0 + z + z * z / 2.0
                                       : 1.0 + z + z * z / 2.0 + z * z * z / 6.0 + z * z * z * z / 24.0;
        const cplx w = advect(u, order, dt, n, w0);
        EXPECT_NEAR(std::abs(w - std::pow(gfac, n) * w0), 0.0, 1e-12) << order << " " << n;
        const double err = std::abs(w - std::exp(i1 * omega * T) * w0);
        if (err_prev > 0) { EXPECT_NEAR(err_prev / err, std::pow(2.0, order), 0.1 * std::pow(2.0, order)) << order; }
        err_prev = err;
      }
    }
  }
}

}  // namespace
}  // namespace orv
