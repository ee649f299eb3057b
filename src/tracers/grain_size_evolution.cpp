#include "tracers/grain_size_evolution.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/utilities.hpp"
#include "rheology/dissipation.hpp"
#include "rheology/grain_growth.hpp"
#include "rheology/strain_rate.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/grid.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

// Cell index and weight of a horizontal coordinate: the cell centre at or
// below it and the distance beyond that centre, in cells, clamped to [0, 1]
// (a weight that is not a number counts as 0). A position that is not a
// number takes the first cell. Below the first cell centre a wall side
// gives that cell's value; any other side (another sub-block, a periodic
// side, the other Yin-Yang block) interpolates from the ghost cell below,
// which holds the neighbour's value, as one sub-block spanning both would.
void horizontal_weight(double x, double x0, double dx, int n, bool lower_wall, int& j, double& w) {
  const double xg = (x - x0) / dx - 0.5;
  if (!lower_wall && xg < 0.0) {
    j = -1;
    w = std::max(xg + 1.0, 0.0);
    return;
  }
  j = std::isfinite(xg) ? std::clamp(static_cast<int>(std::trunc(xg)), 0, n - 1) : 0;
  w = xg - j;
  if (!(w >= 0.0)) w = 0.0;
  if (w > 1.0) w = 1.0;
}

double geometric_ghost(double inner, double next) {
  if (inner > 0.0 && next > 0.0) return std::exp(2.0 * std::log(inner) - std::log(next));
  return inner;
}

}  // namespace

double damage_share(FView<const double, 5> eta, int ix, int iy, int iz, int ib) {
  const viscostuff_t& v = viscostuff;
  if (v.eratio > 0) return eta(ix, iy, iz, ib, v.eratio);
  return v.diffusion_creep ? 0.0 : 1.0;
}

void extrapolate_y_ghosts(FView<double, 4> a, int nx, int ny, int nz, int nb, bool minus_wall, bool plus_wall) {
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int ix = 0; ix < nx; ++ix) {
        if (minus_wall) a(ix, -1, iz, ib) = geometric_ghost(a(ix, 0, iz, ib), a(ix, 1, iz, ib));
        if (plus_wall) a(ix, ny, iz, ib) = geometric_ghost(a(ix, ny - 1, iz, ib), a(ix, ny - 2, iz, ib));
      }
}

void gsevolution(TracerStore& ts, double dt, FView<double, 5> u, FView<const double, 5> eta,
                 FView<double, 4> stresswk, FView<double, 4> diss, const geominfo& g,
                 const WallValues& walls) {
  const tracerstuff_t& t = tracerstuff;
  const grainsizeparameters_t& gp = grainsizeparameters;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(stresswk, scalar_layout(g), "gsevolution");
  check_layout(diss, scalar_layout(g), "gsevolution");
  ORV_CHECK(t.temppos > 0 && t.gspos > 0, "the tracers carry no temperature or grain-size slot");
  if (gp.gs_twophases) ORV_CHECK(t.gs2pos > 0 && t.curvpos > 0, "the tracers carry no phase-2 slots");

  // Field preparation: damage work and stress with their ghost layers.
  vp_sidesbcs(u, g, walls);
  const FView<const double, 5> uc = u;
  visc_diss(uc, eta, diss, g);
  {
    FArray<double, 4> edotwk(scalar_layout(g));
    calc_stress_edot(uc, eta, stresswk, edotwk.view(), g);
  }
  scalar_sidesbcs(diss, g, -1.0);
  scalar_sidesbcs(stresswk, g, -1.0);
  console::line("Grain Size Evolution");
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) diss(ix, iy, iz, ib) *= damage_share(eta, ix, iy, iz, ib);
  // Only the ghosts at the domain's y walls are extrapolated: a ghost that
  // faces another sub-block, a periodic side or the other Yin-Yang block
  // keeps the value the exchange brought, so a tracer sees the same field
  // whatever the process layout.
  const bool xwalls = !bcs.x_periodic && !control.yinyang, ywalls = !bcs.y_periodic && !control.yinyang;
  extrapolate_y_ghosts(diss, nx, ny, nz, nb, ywalls && g.ymside, ywalls && g.ypside);
  extrapolate_y_ghosts(stresswk, nx, ny, nz, nb, ywalls && g.ymside, ywalls && g.ypside);

  const FArray<double, 2>& zl = grid.zl;
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* rec = ts.record(i, ib);
      const double x = rec[0], y = rec[1], z = rec[2];
      int jx = 0, jy = 0;
      double wx = 0.0, wy = 0.0;
      if (!control.twod_yz) horizontal_weight(x, g.x0, g.dx, nx, xwalls && g.xmside, jx, wx);
      if (!control.twod_xz) horizontal_weight(y, g.y0, g.dy, ny, ywalls && g.ymside, jy, wy);
      const int jz = justbelow(z, nz + 1, &zl(1, -1), 2) - 1;
      double wz = (z - zl(1, jz)) / (zl(1, jz + 1) - zl(1, jz));
      if (!(wz >= 0.0)) wz = 0.0;
      if (wz > 1.0) wz = 1.0;

      double di = 0.0, si = 0.0, p = 0.0;
      for (int cz = 0; cz <= 1; ++cz)
        for (int cy = 0; cy <= 1; ++cy)
          for (int cx = 0; cx <= 1; ++cx) {
            const double w = (cx ? wx : 1.0 - wx) * (cy ? wy : 1.0 - wy) * (cz ? wz : 1.0 - wz);
            di += w * diss(jx + cx, jy + cy, jz + cz, ib);
            si += w * stresswk(jx + cx, jy + cy, jz + cz, ib);
            if (!gp.gs_twophases) p += w * u(jx + cx, jy + cy, jz + cz, ib, 4);
          }
      const double ti = rec[t.temppos - 1];

      std::array<double, 3> vi;
      v_i(x, y, z, ib, uc, nx, ny, nz, nb, vi);
      const double zold = z - dt * vi[2];
      const bool crossed = crossed_transition(zold, z) > 0;

      double& gs1 = rec[t.gspos - 1];
      if (!gp.gs_twophases) {
        gs1 = crossed ? gp.gsafterphasetrans : grow_single_phase(gs1, dt, ti, p, si, di);
        continue;
      }
      double& gs2 = rec[t.gs2pos - 1];
      double& curv = rec[t.curvpos - 1];
      if (crossed) {
        const double depth = gs_mantle_depth - z;
        if (vi[2] < 0.0 && depth > gp.transition_depth_gs(3) && depth < gp.transition_depth_gs(4))
          curv = gp.curvdownthrough660;
        gs1 = gs2 = gp.gsafterphasetrans;
        continue;
      }
      const bool deep = z < gs_mantle_depth - gp.transition_depth_gs(3);
      grow_two_phases(gs1, gs2, curv, dt, ti, si, di, deep);
    }
}

}  // namespace orv
