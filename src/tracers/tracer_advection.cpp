#include "tracers/tracer_advection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/timing.hpp"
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

// Sweeps of one multi-sweep step before the run is stopped: each sweep
// hands every stopped tracer across a sub-block face or moves it by a
// tenth of its remaining time from a face.
constexpr int max_sweeps = 1000;

struct SweepBox {
  double lo[3], hi[3];
};

// This process's sub-block of the finest grid, bounds included.
SweepBox sweep_box() {
  const geominfo& g = grid.gl;
  return {{g.x0, g.y0, grid.zl(0, 0)},
          {g.x0 + g.nxpn * grid.dx, g.y0 + g.nypn * grid.dy, grid.zl(0, g.nzpn)}};
}

bool in_box(const SweepBox& box, const double q[3]) {
  for (int a = 0; a < 3; ++a)
    if (!(q[a] >= box.lo[a] && q[a] <= box.hi[a])) return false;
  return true;
}

// Moves p with velocity u for the remaining time R (slot value), or, when
// `limited`, only until just beyond the first sub-block face it meets.
void sweep_move(double p[3], double& R, const std::array<double, 3>& h, const std::array<double, 3>& u, bool limited,
                const SweepBox& box) {
  const bool horizontal = tracerstuff.tracers_horizontaladvection;
  double dt_tmp = R;
  if (limited) {
    double tmin = 1e30;
    bool moving = false;
    for (int a = 0; a < 3; ++a) {
      // A height that does not change meets no face.
      if (u[a] == 0 || (a == 2 && horizontal)) continue;
      moving = true;
      const double d = R * h[a] * u[a];
      if (d == 0) continue;
      const double to_face = u[a] > 0 ? std::min(d, box.hi[a] - p[a]) : std::max(d, box.lo[a] - p[a]);
      tmin = std::min(tmin, to_face * R / d);
    }
    dt_tmp = 1.00001 * tmin;
    if (dt_tmp == 0) dt_tmp = R / 10;
    if (!moving) dt_tmp = R;
    if (dt_tmp > R) dt_tmp = R;
  }
  R -= dt_tmp;
  p[0] += dt_tmp * h[0] * u[0];
  p[1] += dt_tmp * h[1] * u[1];
  if (!horizontal) p[2] += dt_tmp * u[2];
}

// One sweep: every tracer with remaining time moves, fully or up to just
// beyond its sub-block's face; returns 1 when any tracer stopped at a face.
int advect_tracers_parallel(TracerStore& ts, const VelocityWindow& w, int order) {
  const tracerstuff_t& t = tracerstuff;
  const SweepBox box = sweep_box();
  const double air = bcs.air_layer ? bcs.air_thickness : 0.0;
  int reloop = 0;
  for (int b = 1; b <= grid.gl.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* p = ts.record(i, b);
      double& R = p[t.remaindtpos - 1];
      if (R == 0) continue;
      const std::array<double, 3> h = metric_factors(p);
      auto vel = [&](const double q[3], std::array<double, 3>& u) { v_i(q[0], q[1], q[2], b, w, u); };
      auto stage = [&](double f, const std::array<double, 3>& k, double q[3]) {
        for (int a = 0; a < 3; ++a) q[a] = p[a] + f * h[a] * k[a];
      };
      const double half = R / 2;
      std::array<double, 3> k1{}, k2{}, k3{}, k4{}, u{};
      double q[3];
      bool limited = false;
      vel(p, k1);
      if (order == 1) {
        // A full move may cross more than one sub-block, which the
        // exchange cannot hand on: stop at the face like the other orders.
        u = k1;
        stage(R, k1, q);
        limited = !in_box(box, q);
      } else if (order == 2) {
        stage(half, k1, q);
        limited = !in_box(box, q);
        if (!limited) {
          vel(q, u);
          // A midpoint inside may still end beyond the next sub-block.
          stage(R, u, q);
          limited = !in_box(box, q);
        }
        if (limited) u = k1;
      } else {
        stage(half, k1, q);
        if (!in_box(box, q)) {
          u = k1;
          limited = true;
        } else {
          vel(q, k2);
          stage(half, k2, q);
          u = k2;
          if (!in_box(box, q)) {
            limited = true;
          } else {
            vel(q, k3);
            stage(R, k3, q);
            if (!in_box(box, q)) {
              limited = true;
            } else {
              vel(q, k4);
              stage(R, k4, q);
              if (!in_box(box, q)) {
                limited = true;
              } else {
                for (int a = 0; a < 3; ++a) u[a] = (k1[a] + k4[a]) / 6 + (k2[a] + k3[a]) / 3;
              }
            }
          }
        }
      }
      if (limited) reloop = 1;
      sweep_move(p, R, h, u, limited, box);
      if (t.tracers_weakcrust) {
        double& type = p[t.typepos - 1];
        const double depth = grid.domain_depth - p[2];
        if (type == 0.0 && depth < t.d_crust + air) type = 1.0;
        if (type == 1.0 && depth > t.weakcrust_maxdepth) type = 0.0;
      }
    }
  return reloop;
}

// The single-sweep step: every tracer moves once, then leavers are handed on.
void advect_tracers_single(TracerStore& ts, const VelocityWindow& w, double dt, int order) {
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
  exchange_tracers(ts);
  check_int_tracers(ts);
  check_tracers(ts);
}

// The multi-sweep step: every tracer gets the whole time step as its
// remaining time and moves sweep by sweep, handed on by the exchange, until
// no process stopped a tracer at a face. Surface ages need the height at
// the start of the step, which is stored here once.
void advect_tracers_sweeps(TracerStore& ts, const VelocityWindow& w, double dt, int order) {
  const tracerstuff_t& t = tracerstuff;
  for (int b = 1; b <= grid.gl.nbpn; ++b)
    for (int i = 1; i <= ts.ntrl(b); ++i) {
      double* r = ts.record(i, b);
      r[t.remaindtpos - 1] = dt;
      if (t.tracers_surfage) r[t.prevpos - 1] = r[2];
    }
  for (int sweep = 1;; ++sweep) {
    ORV_CHECK(sweep <= max_sweeps, "advect_tracers",
              "tracers still moving after " + std::to_string(max_sweeps) + " sweeps of one step");
    int reloop = advect_tracers_parallel(ts, w, order);
    exchange_tracers(ts);
    check_int_tracers(ts);
    check_tracers(ts);
    gisum(&reloop, 1, grid.gl);
    if (reloop == 0) break;
  }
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
  // velocities, as on one process.
  const VelocityWindow w = velocity_window(v);
  if (t.tracers_distantparallel_advection) {
    advect_tracers_sweeps(ts, w, dt, order);
  } else {
    advect_tracers_single(ts, w, dt, order);
  }
  if (control.me0 && !control.quiet) {
    int total = 0;
    for (int ib = 1; ib <= grid.nbtot; ++ib) total += ts.ntrg(ib);
    std::cout << free_line("  Tracer advection: total #tracers =", total);
  }
  timing.ti(timing_t::traadv) += dclock() - start;
  timing.nt(timing_t::traadv) += 1;
}

void reinsert_pannorweakfault(TracerStore& ts, double time, plate_file_state& st) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.tracers_weakfault || !bcs.plates_pannor) return;
  if (grid.nbtot == 2) ORV_FAIL(collective, "ERROR: tracers_weakfault not compatible with two blocks");
  if (control.me0 && !control.quiet) std::cout << free_line(" Re-inserting weak fault according to Pannor plates");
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
