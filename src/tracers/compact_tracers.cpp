/*
 * Shifts tracers vertically by the displacement interpolated at their old position and, when
 * tracers carry temperature in a compressible run, adds the matching adiabatic change. For that
 * change a coefficient is first computed at the cell centres, its ghost layer is filled, and it is
 * then interpolated to each moved tracer. Positions and temperatures are written straight into the
 * store's records, and tracers are exchanged between processes only after all local blocks are
 * done. Separately, a single tracer's type code is decoded into composition and melt fractions,
 * which leaves the store unchanged.
 */
#include "tracers/compact_tracers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/effective_properties.hpp"
#include "material/material_messages.hpp"
#include "parallel/field_layout.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/tracer_cells.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {
namespace {

bool transport_tracer(double t) { return (t >= 4 && t <= 5) || (t >= 9 && t <= 10); }

// The adiabatic temperature change per unit of upward displacement at every
// owned cell centre, with its ghost layer filled.
FArray<double, 4> adiabatic_coefficient(const FView<const double, 4>& t, const FView<const double, 5>& c,
                                        const FView<const double, 5>& f, int nx, int ny, int nz, int nb) {
  const geominfo& g = grid.gl;
  FArray<double, 4> a(scalar_layout(g));
  // The loop below skips cells outside yy_ixmin to yy_ixmax, so this zero gives them a defined
  // value.
  a.fill(0.0);
  const int nc = comppars.ncompfields, nm = meltstuff.nmeltfields;
  // A negative field count is taken as 0, because as an unsigned size it would become enormous.
  std::vector<double> cv(static_cast<std::size_t>(std::max(nc, 0))), fv(static_cast<std::size_t>(std::max(nm, 0)));
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          for (int k = 0; k < nc; ++k) cv[k] = c(ix, iy, iz, ib, k + 1);
          for (int k = 0; k < nm; ++k) fv[k] = f(ix, iy, iz, ib, k + 1);
          // Reads one layer above and below, so the ghost layers of t must be filled on entry.
          const double T = t(ix, iy, iz, ib), tp = t(ix, iy, iz + 1, ib), tm = t(ix, iy, iz - 1, ib);
          const double alpha = eff_expan_energy(iz, 1, T, tp, tm, cv, fv);
          const double cp = eff_cp_energy(iz, 1, T, tp, tm, cv, fv);
          // With positive alpha, T and cp the coefficient is negative, so a rise (positive
          // displacement) cools the tracer.
          a(ix, iy, iz, ib) = -(refstat.di0 * refstat.grav0 * alpha * T) / cp;
        }
  scalar_sidesbcs(a, g, -1);
  return a;
}

// A at (x, y, z), trilinear between the eight cell centres around the point;
// the weights are not limited, so outside the centres it extrapolates.
double trilinear_centres(const FArray<double, 4>& a, int ib, double x, double y, double z, int nx, int ny, int nz) {
  const geominfo& g = grid.gl;
  // s counts cell centres from the block's first one. The lower index stays between -1 and n - 1
  // so that index + 1 is at most the ghost cell n; s = 1.75 gives i = 1 and w = 0.75. Past these
  // limits w leaves the range 0 to 1, which is the extrapolation.
  auto index = [](double s, int n, double& w) {
    int i = static_cast<int>(std::floor(s));
    i = std::min(i, n - 1);
    if (i < 0) i = -1;
    w = s - i;
    return i;
  };
  double wx = 0, wy = 0;
  int ix = index(x / grid.dx - g.ix0 - 0.5, nx, wx);
  int iy = index(y / grid.dy - g.iy0 - 0.5, ny, wy);
  int iz = -1;
  // The strict comparison puts a point lying exactly on the centre of layer k >= 0 into the
  // interval below it, with wz = 1, which yields the same value.
  for (int k = -1; k <= nz - 1; ++k)
    if (grid.zl(1, k) < z) iz = k;
  const double wz = (z - grid.zl(1, iz)) / (grid.dzl(1, iz) + grid.dzl(0, iz + 1));
  // In a two-dimensional run the index across the plane is pinned to 0 with weight 0, so the
  // second cell in that direction adds nothing.
  if (control.twod_xz) {
    iy = 0;
    wy = 0;
  }
  if (control.twod_yz) {
    ix = 0;
    wx = 0;
  }
  double s = 0;
  for (int dk = 0; dk < 2; ++dk)
    for (int dj = 0; dj < 2; ++dj)
      for (int di = 0; di < 2; ++di)
        s += a(ix + di, iy + dj, iz + dk, ib) * (di ? wx : 1 - wx) * (dj ? wy : 1 - wy) * (dk ? wz : 1 - wz);
  return s;
}

}  // namespace

void compact_tracers(TracerStore& ts, const FView<const double, 4>& zd, const FView<const double, 4>& t,
                     const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny, int nz,
                     int nb) {
  const geominfo& g = grid.gl;
  const tracerstuff_t& tr = tracerstuff;
  check_layout(zd, scalar_layout(g), "compact_tracers");
  const bool adiabatic = tr.tracers_temperature && control.compressible;
  FArray<double, 4> a;
  if (adiabatic) a = adiabatic_coefficient(t, c, f, nx, ny, nz, nb);
  const double depth = grid.domain_depth;
  for (int ib = 1; ib <= nb; ++ib)
    for (int i = 1; i <= ts.ntrl(ib); ++i) {
      double* r = ts.record(i, ib);
      // Transport types are skipped only with tracers_everywhere; without it they move like the
      // others.
      if (tr.tracers_everywhere && transport_tracer(r[tr.typepos - 1])) continue;
      const double x = r[0], y = r[1], z_old = r[2];
      const double d = v_i_zonly(x, y, z_old, zd, ib, 0, nx, ny, nz);
      double z = z_old + d;
      // The coefficient is taken at the old position, like d: a coefficient of -0.5 and d = 0.02
      // change the temperature by -0.01.
      if (adiabatic) r[tr.temppos - 1] += trilinear_centres(a, ib, x, y, z_old, nx, ny, nz) * d;
      if (z < 0) {
        console::line(console::each_always, "tr_zadv : z < 0", i, x, y, z);
        console::line(console::each_always, "   zdt:", d);
        z = 0;
      }
      if (z > depth) {
        const int ix = std::clamp(floor_cell(x, grid.dx) - g.ix0, 0, nx - 1);
        const int iy = std::clamp(floor_cell(y, grid.dy) - g.iy0, 0, ny - 1);
        FmtItems column(" ix,iy,zd(nz-1),zd(nz):", ix, iy);
        for (int k = -1; k <= nz; ++k) column.add(zd(ix, iy, k, ib));
        console::line(console::each_always, "tr_compact - z>domain_depth", i, x, y, z);
        console::line(console::each_always, "   zdt:", d);
        console::line(console::each_always, " x y z = ", x, y, z_old);
        console::line(console::each_always, column);
      }
      r[2] = z;
    }
  // Every process must make this call, even if it moved nothing. It can change which records a
  // block holds, so it follows the loops over record numbers.
  vertical_exchange_tracers(ts);
}

void tracer_to_tcf(const TracerStore& ts, int i, int b, double& t, std::span<double> c, std::span<double> f) {
  const tracerstuff_t& tr = tracerstuff;
  const comppars_t& cp = comppars;
  const meltstuff_t& ms = meltstuff;
  const double* r = ts.record(i, b);
  t = tr.tracers_temperature ? r[tr.temppos - 1] : 0.0;
  // Each branch below sets only one or two entries; without clearing, the others would keep what
  // the caller's vectors held before.
  std::fill(c.begin(), c.end(), 0.0);
  std::fill(f.begin(), f.end(), 0.0);
  // Registry numbers are 1-based; a field absent in this run (-1) or beyond
  // the vector takes nothing.
  auto put = [](std::span<double> v, int idx, double value) {
    if (idx >= 1 && idx <= static_cast<int>(v.size())) v[static_cast<std::size_t>(idx - 1)] = value;
  };
  const double tt = r[tr.typepos - 1];
  // Type 2.25 gives 0.25 at m_basalt and 0.75 at m_harz; without harzburgite_melts the 0.75 is
  // left out.
  auto melt = [&](double frac) {
    put(f, ms.m_basalt, frac);
    if (ms.harzburgite_melts) put(f, ms.m_harz, 1 - frac);
  };
  if (tt >= 0 && tt <= 1) {
    put(c, cp.c_basalt, tt);
    put(c, cp.c_harz, 1 - tt);
  } else if (tt >= 2 && tt <= 3) {
    melt(tt - 2);
  } else if (tt >= 4 && tt <= 5) {
    // Decoded like the molten types, so 4.25 gives the same melt vector as 2.25.
    melt(tt - 4);
  } else if (tt == 6) {
    put(c, cp.c_air, 1);
  } else if (tt == 7) {
    put(c, cp.c_prim, 1);
  } else if (tt == 8) {
    put(c, cp.c_ccrust, 1);
  } else if (tt == 13) {
    put(c, cp.c_archean, 1);
  } else if (tt == 14) {
    put(c, cp.c_proterozoic, 1);
  } else if (tt == 15) {
    put(c, cp.c_phanerozoic, 1);
  } else if (tt >= 16 && tt <= 17) {
    // The fraction here is the molten share: 16.25 gives 0.75 at c_metal and 0.25 at m_metal.
    put(c, cp.c_metal, 1 - (tt - 16));
    if (ms.metal_melts) put(f, ms.m_metal, tt - 16);
  } else {
    // Also reached by a type that is not a number and by values between the codes, such as 6.5.
    ORV_FAIL(local, free_text("ERROR in tracer_to_TCf: tracer type not known", tt));
  }
}

}  // namespace orv
