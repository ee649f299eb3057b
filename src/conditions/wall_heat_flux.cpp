/*
 * Integrates the conductive flux over the wall cells this process owns, then reduces the top and
 * bottom sums over the mesh and divides them by the surface area. Processes that hold neither wall
 * contribute zeros but must still make the call, because the reductions are collective. The
 * optional map is filled in the same loops and completed by a second, vertical sum.
 */
#include "conditions/wall_heat_flux.hpp"

#include "base/fatal.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"

namespace orv {
namespace {

// topt_mode is "radiative" as a whole value (trailing blanks only).
bool radiative_top() {
  const std::string& m = bcs.topt_mode;
  if (!m.starts_with("radiative")) return false;
  return m.find_first_not_of(' ', 9) == std::string::npos;
}

}  // namespace

void topbotflux(const FView<const double, 4>& temp, const FView<const double, 5>& tcond, const WallValues& w, int nx,
                int ny, int nz, int nb, double& ftop, double& fbot, bool calc_2dflux, const FView<double, 4>* f2d) {
  const geominfo& g = grid.gl;
  if (calc_2dflux) {
    if (f2d == nullptr) ORV_FAIL(collective, "ERROR in topbotflux: optional argument f2D not present");
    // The zeros matter for the closing grzsum: it adds the maps along a vertical column, so
    // entries this process does not compute must contribute nothing.
    f2d->fill(0.0);
  }
  const bool magma = meltstuff.magma_effective_tcond;
  double sums[2] = {0.0, 0.0};  // top, bottom
  if (g.top) {
    const double dzt = grid.dzg(1, grid.nztot - 1);  // top cell centre to the top wall
    const bool radiative = radiative_top();
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double k = tcond(ix, iy, nz, ib, 3);
          // The radiative branch spans cell centre to wall, dzt; the other spans cell centre to
          // ghost centre, 2 * dzt. With k = 1, dzt = 0.1, 0.7 inside and 0.3 in the ghost, the
          // flux is 0.4 / 0.2 = 2.
          double f = radiative ? (temp(ix, iy, nz - 1, ib) - w.tsurfm(ix, iy, ib)) * k / dzt
                               : (temp(ix, iy, nz - 1, ib) - temp(ix, iy, nz, ib)) * k / (2 * dzt);
          if (magma) f += w.km_dta_dr_surf(ix, iy, ib);
          if (calc_2dflux) (*f2d)(2, ix, iy, ib) = f;
          sums[0] += g.darea(ix, iy) * f;
        }
  }
  if (g.bot) {
    const double dzb = grid.dzg(0, 0);  // bottom wall to the lowest cell centre
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = g.yy_ixmin(iy); ix <= g.yy_ixmax(iy); ++ix) {
          const double k = tcond(ix, iy, 0, ib, 3);
          double f = (temp(ix, iy, -1, ib) - temp(ix, iy, 0, ib)) * k / (2 * dzb);
          if (magma) f += w.km_dta_dr_cmb(ix, iy, ib);
          if (calc_2dflux) (*f2d)(1, ix, iy, ib) = f;
          sums[1] += g.darea(ix, iy) * f;
        }
  }
  grsum(sums, 2, g);
  ftop = sums[0] / g.garea;
  fbot = sums[1] / g.garea;
  if (calc_2dflux) grzsum(f2d->data(), static_cast<int>(f2d->size()), g);
}

}  // namespace orv
