/*
 * Supplies heat sources for the temperature equation from the shared run state. Adiabatic heating
 * is filled in for a whole block of cells at once, while internal heating is evaluated one cell at
 * a time. The latter is a product: a source strength at the given time, then at most one spatial
 * pattern, then composition factors.
 */
#include "energy/heating.hpp"

#include <cmath>
#include <numbers>

#include "base/fatal.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {
constexpr double pi = std::numbers::pi;
constexpr double ln2 = 0.6931471805599453;
// Heat production per unit mass per unit of each element's field.
constexpr double h_k40 = 1.9086311305991526e-27;
constexpr double h_u238 = 3.753145361229835e-26;
constexpr double h_u235 = 2.218470840245449e-25;
constexpr double h_th232 = 1.0159807857299928e-26;
}  // namespace

double tidal_diss_io(double x, double y) {
  double v = 1.0 + std::cos(pi * x / grid.domain_width(1));
  if (!control.twod_xz) v *= 1.0 + std::cos(pi * y / grid.domain_width(2));
  return v;
}

double hs_3d(double z) {
  const refstat_t& r = refstat;
  switch (r.hs_mode) {
    case 1:
      return r.hs_bot + (r.hs_top - r.hs_bot) * z / grid.domain_depth;
    case 2:
      return z <= r.hs_zbot ? r.hs_bot : 0.0;
    case 3:
      return z >= 1.0 - r.hs_ztop ? r.hs_top : 0.0;
    case 4:
      // The top layer is tested first, so it wins at a height that lies in both layers.
      if (z >= 1.0 - r.hs_ztop) return r.hs_top;
      return z <= r.hs_zbot ? r.hs_bot : 0.0;
    default:
      ORV_FAIL(collective, "Invalid parameter value for Hs mode distribution ........");
  }
}

void adiabatic_heating(const FView<const double, 4>& a, const FView<const double, 5>& u,
                       const FView<const double, 4>& rho, const FView<const double, 4>& expan,
                       const FView<double, 4>& ahwk, const geominfo& g) {
  const refstat_t& r = refstat;
  const FArray<double, 2>& dzl = grid.dzl;
  for (int iz = 0; iz < g.nzpn; ++iz) {
    const double s = dzl(1, iz - 1) + dzl(0, iz) + dzl(1, iz) + dzl(0, iz + 1);
    // Each face is weighted by the centre distance on the other side.
    const double wlow = (dzl(1, iz) + dzl(0, iz + 1)) / s;
    // The two weights add up to 1 and favour the face with the shorter centre distance: with 1
    // below and 3 above, wlow is 0.75 and wup is 0.25.
    const double wup = (dzl(1, iz - 1) + dzl(0, iz)) / s;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iy = 0; iy < g.nypn; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double vz = u(ix, iy, iz, ib, 3) * wlow + u(ix, iy, iz + 1, ib, 3) * wup;
          ahwk(ix, iy, iz, ib) =
              -r.di0 * r.grav0 * expan(ix, iy, iz, ib) * rho(ix, iy, iz, ib) * a(ix, iy, iz, ib) * vz;
        }
  }
}

double internal_heating(const FView<const double, 5>& c, const FView<const double, 5>& f, double rho, double orhocp,
                        double total_time, int ix, int iy, int iz, int ib, const geominfo& g) {
  const refstat_t& r = refstat;
  const comppars_t& cp = comppars;
  const tracerstuff_t& tr = tracerstuff;
  // With both flags set the rate comes straight from the local concentrations, and the decay law,
  // patterns and composition factors below are skipped.
  if (tr.traceelement_u_th_pb_he && tr.traceelement_k_ar) {
    const double h = h_k40 * c(ix, iy, iz, ib, cp.c_k40) + h_u238 * c(ix, iy, iz, ib, cp.c_u238) +
                     h_u235 * c(ix, iy, iz, ib, cp.c_u235) + h_th232 * c(ix, iy, iz, ib, cp.c_th232);
    return h * rho * orhocp;
  }
  double h = 0;
  const int nsrc = std::min(r.nradiogenic, 6);
  // Time runs from rh_tstart before model time zero: with rh_tstart 1, total_time 3 and a
  // half-life of 2, a quarter of the source remains.
  for (int i = 1; i <= nsrc; ++i) h += r.rh(i) * std::exp(-ln2 * (total_time + r.rh_tstart) / r.rh_halflife(i));
  double rq = h * rho * orhocp;
  if (control.io_tidal_heating) {
    double x = g.x0 + ix * g.dx, y = g.y0 + iy * g.dy;
    // Global block 2 has its own rotated coordinates, converted here so that both blocks sample
    // one common pattern.
    if (control.yinyang && g.ib0 + ib == 2) {
      double x1, y1;
      yintoyang(x, y, x1, y1);
      x = x1;
      y = y1;
    }
    rq *= tidal_diss_io(x, y);
  } else if (r.heterogeneous_heating) {
    rq *= hs_3d(g.z(1, iz));
  }
  if (tr.traceelement_hpe) {
    rq *= c(ix, iy, iz, ib, cp.c_hpe);
  } else if (r.c_dependent_heating) {
    if (tr.basalt_harzburgite) {
      double xb = c(ix, iy, iz, ib, cp.c_basalt);
      if (meltstuff.nmeltfields > 0) xb += f(ix, iy, iz, ib, meltstuff.m_basalt);
      // The divisor makes the factor 1 at mean composition. With dheat_dbasalt 10 and basalt_mean
      // 0.2, xb = 1 gives 10/2.8, about 3.57.
      rq *= (1 + (r.dheat_dbasalt - 1) * xb) / (1 + (r.dheat_dbasalt - 1) * cp.basalt_mean);
    }
    if (tr.primordial_layer)
      rq *= (1 + (r.dheat_dprim - 1) * c(ix, iy, iz, ib, cp.c_prim)) / (1 + (r.dheat_dprim - 1) * cp.prim_mean);
  }
  return rq;
}

}  // namespace orv
