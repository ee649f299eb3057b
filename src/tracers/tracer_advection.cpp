#include "tracers/tracer_advection.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/timestep.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

constexpr double tan30 = 0.5773502691896257;

// Coordinate-rate factors of x and y at a point (frozen for all stages).
std::array<double, 3> metric_factors(const double p[3]) {
  if (control.spherical) {
    const double r = p[2] + grid.r_cmb;
    return {1 / r, 1 / (r * std::sin(p[0] + grid.theta0)), 1};
  }
  if (control.cylindrical) return {1 / (p[2] + grid.r_cmb), 1, 1};
  return {1, 1, 1};
}

// Moves p by one step of the given order with the velocity vel(q, u).
template <class Vel>
void move_point(double p[3], Vel&& vel, double dt, int order) {
  const std::array<double, 3> h = metric_factors(p);
  auto stage = [&](double f, const std::array<double, 3>& k, double q[3]) {
    for (int a = 0; a < 3; ++a) q[a] = p[a] + f * h[a] * k[a];
  };
  std::array<double, 3> u{}, k1{}, k2{}, k3{}, k4{};
  double q[3];
  vel(p, k1);
  if (order == 1) {
    u = k1;
  } else if (order == 2) {
    stage(dt / 2, k1, q);
    vel(q, u);
  } else {
    stage(dt / 2, k1, q);
    vel(q, k2);
    stage(dt / 2, k2, q);
    vel(q, k3);
    stage(dt, k3, q);
    vel(q, k4);
    for (int a = 0; a < 3; ++a) u[a] = (k1[a] + k4[a]) / 6 + (k2[a] + k3[a]) / 3;
  }
  const tracerstuff_t& t = tracerstuff;
  p[0] += dt * h[0] * u[0];
  p[1] += dt * h[1] * u[1];
  if (!t.tracers_horizontaladvection) p[2] += dt * u[2];
}

// Every tracer moves once, then leavers are handed on. With a time step
// beyond the advective limit (`far`) a tracer may end more than one
// sub-block away; the exchange is repeated until every tracer is home.
void advect_tracers_single(TracerStore& ts, const VelocityWindow& w, double dt, int order, bool far) {
  const tracerstuff_t& t = tracerstuff;
  const double air = bcs.air_layer ? bcs.air_thickness : 0.0;
  for (int b = 1; b <= grid.gl.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* r = ts.record(i, b);
      const double z_old = r[2];
      move_point(r, [&](const double q[3], std::array<double, 3>& u) { v_i(q[0], q[1], q[2], b, w, u); }, dt, order);
      if (t.tracers_surfage) r[t.prevpos - 1] = z_old;
      if (t.tracers_weakcrust) {
        double& type = r[t.typepos - 1];
        const double before = type;
        const double depth = grid.domain_depth - r[2];
        if (before >= -0.01 && before <= 1.01 && depth < t.d_crust + air) type = 1.0;
        if (before >= 0.99 && before <= 1.01 && depth > t.weakcrust_maxdepth) type = 0.0;
      }
    }
  if (far)
    exchange_tracers_far(ts);
  else
    exchange_tracers(ts);
  check_int_tracers(ts);
  check_tracers(ts);
}

}  // namespace

void advect_point(double p[3], const FView<const double, 5>& v, int nx, int ny, int nz, int nb, int b, double dt,
                  int order) {
  move_point(p, [&](const double q[3], std::array<double, 3>& u) { v_i(q[0], q[1], q[2], b, v, nx, ny, nz, nb, u); },
             dt, order);
}

void advect_tracers(TracerStore& ts, const FView<const double, 5>& v, int /*nx*/, int /*ny*/, int /*nz*/, int /*nb*/,
                    double dt) {
  const tracerstuff_t& t = tracerstuff;
  if (t.tracers_noadvection) return;
  const double start = dclock();
  const int order = t.tracers_advord;
  // Every process meets a wrong order alike, also one without tracers.
  if (order != 1 && order != 2 && order != 4) ORV_FAIL(collective, "ERROR: tracers_advord must be 1,2 or 4");
  // Stage points near a face of the sub-block read the neighbour's
  // velocities, as on one process. A time step beyond the advective limit
  // (alpha_adv above 1 on several processes) carries a tracer up to
  // alpha_adv cells: the window then reaches that far past each face, with
  // three cells to spare for the second-order rule's faces, so that every
  // tracer takes on its own process the move one process gives it.
  const bool far = t.tracers_distantparallel_advection;
  const int cells = far ? static_cast<int>(std::ceil(timestep.alpha_adv)) + 3 : velocity_window_cells;
  const VelocityWindow w = velocity_window(v, std::max(cells, velocity_window_cells));
  advect_tracers_single(ts, w, dt, order, far);
  int total = 0;
  for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
  console::line("  Tracer advection: total #tracers =", total);
  timing_add(timing_t::traadv, start);
}

void reinsert_pannorweakfault(TracerStore& ts, double time, plate_file_state& st) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.tracers_weakfault || !bcs.plates_pannor) return;
  if (grid.nbtot == 2) ORV_FAIL(collective, "ERROR: tracers_weakfault not compatible with two blocks");
  console::line(" Re-inserting weak fault according to Pannor plates");
  FArray<double, 1> yfault(Range{-1, grid.nxtot});
  pannorfindfault2d(yfault, time, st);
  const double dx = grid.gl.dx, air = bcs.air_layer ? bcs.air_thickness : 0.0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    double* r = ts.record(i, 1);
    double& type = r[t.typepos - 1];
    if (type == 1.0) type = 0.0;
    // The column pair around the tracer, kept inside the fault table.
    const int ic = std::clamp(floor_cell(r[0] / dx - 0.5, 1.0), -1, grid.nxtot - 1);
    const double w = (r[0] - (ic + 0.5) * dx) / dx;
    const double depth = grid.domain_depth - r[2];
    const double yf = (1 - w) * yfault(ic) + w * yfault(ic + 1) - (depth - air) / tan30;
    if (yf - viscostuff.weak_dx <= r[1] && r[1] <= yf && depth <= air + viscostuff.weak_dz) type = 1.0;
  }
}

}  // namespace orv
