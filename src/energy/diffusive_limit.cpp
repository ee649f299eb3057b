/*
 * Computes a start-up limit for the time step from the cell sizes and diffusivities at the two
 * walls, the stricter wall deciding. It first brings the implicit-conduction settings into a
 * consistent state in the shared timestep record, so it must run before code that relies on them.
 */
#include "energy/diffusive_limit.hpp"

#include <algorithm>
#include <limits>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "material/property_lookups.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "state/timestep.hpp"

namespace orv {

namespace {

constexpr double huge_real = std::numeric_limits<double>::max();

}  // namespace

double setup_dt_diff(double alpha_diff) {
  // Settles the implicit-conduction keys once, at start-up.
  timestep_t& ts = writable(timestep);
  if (ts.diffusion_implicit) {
    if (ts.diffusion_beta == 0) {
      console::line(console::always, "ATTENTION: Setting diffusion_implicit=.false. because diffusion_beta=0");
      ts.diffusion_implicit = false;
    } else if (ts.diffusion_beta < 0 || ts.diffusion_beta > 1) {
      ORV_FAIL(collective, "ERROR: diffusion beta out of range");
    }
  } else {
    // Explicit runs get a beta of 0, since the energy step weights its explicit conduction by 1 -
    // beta and a leftover value would drop part of the heat flow.
    ts.diffusion_beta = 0;
  }
  // Factors above 1 exceed the explicit bound; an implicit share of at least one half is stable at
  // any step length.
  if (alpha_diff > 1 && !(ts.diffusion_implicit && ts.diffusion_beta >= 0.5))
    console::line(console::always, "WARNING: Diffusion has unstably-large timestep");

  const grid_t& gr = grid;
  const double dzbot = gr.dzg(0, 0), dztop = gr.dzg(1, gr.nztot);
  double dxbot = gr.dx, dxtop = gr.dx, dybot = gr.dy, dytop = gr.dy;
  if (control.cylindrical) {
    dxbot = gr.r_cmb * gr.dx;
    dxtop = gr.r_surf * gr.dx;
  } else if (control.spherical) {
    const double s0 = gr.sinthg2(0);
    dxbot = gr.r_cmb * gr.dx;
    dxtop = gr.r_surf * gr.dx;
    dybot = gr.r_cmb * s0 * gr.dy;
    dytop = gr.r_surf * s0 * gr.dy;
  }
  double hbot, htop;
  bool three_d = false;
  if (gr.nxtot == 1) {
    hbot = std::min(0.5 * dybot, dzbot);
    htop = std::min(0.5 * dytop, dztop);
  } else if (gr.nytot == 1) {
    hbot = std::min(0.5 * dxbot, dzbot);
    htop = std::min(0.5 * dxtop, dztop);
  } else {
    three_d = true;
    hbot = std::min({0.5 * dxbot, 0.5 * dybot, dzbot});
    htop = std::min({0.5 * dxtop, 0.5 * dytop, dztop});
  }
  const double kbot = botkappa();
  const double ktop = topkappa();
  double dt_diff = alpha_diff * std::min(hbot * hbot / kbot, htop * htop / ktop);
  // The half-spacing rule h^2/kappa is the explicit stability bound of a
  // square two-dimensional grid; a cubic grid conducts through six faces
  // instead of four, so its bound is 2/3 of that.
  if (three_d) dt_diff *= 2.0 / 3.0;
  // The largest double keeps diffusion from ever being the limit that decides the step.
  if (control.chem_bm1) dt_diff = huge_real;
  console::form("(a,1pe9.3)", "Diffusive timestep = ", dt_diff);
  return dt_diff;
}

}  // namespace orv
