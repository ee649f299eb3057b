#include "melting/segregation_step.hpp"

#include <cmath>
#include <iostream>
#include <vector>

#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/effective_properties.hpp"
#include "material/property_lookups.hpp"
#include "melting/melt_velocity.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"

namespace orv {

void segregation_cell_pass(const FView<const double, 5>& f, const FView<double, 4>& t, const FView<const double, 5>& c,
                           const FView<const double, 4>& rho, const FView<double, 4>& vm, const FView<double, 4>& vs,
                           int nx, int ny, int nz, int nb, double dt) {
  const geominfo& gl = grid.gl;
  const meltstuff_t& m = meltstuff;
  const refstat_t& r = refstat;
  const int ncomp = comppars.ncompfields, nmelt = m.nmeltfields;
  std::vector<double> cs(ncomp), cm(ncomp, 0.0), fm(nmelt), f0(nmelt, 0.0);
  // Dissipation factor of the melt's flow relative to the matrix.
  const double k_diss = control.dimensional_units ? m.eta_magma_dimensional / m.k0_dimensional : r.di0 / r.ra0 * m.mr_melt;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz) {
      const double dzc = gl.dz(0, iz) + gl.dz(1, iz);
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          double F = 0;
          for (int k = 1; k <= m.nmeltfieldsrock; ++k) F += f(ix, iy, iz, ib, k);
          if (!(F > 0)) continue;
          double& um = vm(ix, iy, iz, ib);
          double& us = vs(ix, iy, iz, ib);
          const double courant = std::max(std::abs(us), std::abs(um)) * dt / dzc;
          if (courant > 1) {
            std::cout << free_line("WARNING from TraMeltSeg: Courant number >1:", courant,
                                   "; adjusting v_seg accordingly");
            um /= courant;
            us /= courant;
          }
          if (!control.compressible || um == 0) continue;
          const double tc = t(ix, iy, iz, ib), tm = t(ix, iy, iz - 1, ib), tp = t(ix, iy, iz + 1, ib);
          double s = 0;
          for (int k = 1; k <= comppars.ncompfieldsnonair; ++k) s += c(ix, iy, iz, ib, k);
          // A cell without solid has no solid composition to normalise.
          for (int k = 1; k <= ncomp; ++k) cs[k - 1] = s > 0 ? c(ix, iy, iz, ib, k) / s : 0.0;
          for (int k = 1; k <= nmelt; ++k) fm[k - 1] = f(ix, iy, iz, ib, k) / F;
          const double cellfrac_nonair = s + F;
          const double expan_s = eff_expan_energy(iz, 1, tc, tp, tm, cs, f0);
          const double expan_m = fexpan(iz, 1, tc, tp, tm, cm, fm);
          const double c_sol = eff_cp_energy(iz, 1, tc, tp, tm, cs, f0);
          const double ah_m = -(r.grav0 * r.di0 * tc * um * expan_m / m.cp_melt);
          const double ah_s = -(r.grav0 * r.di0 * tc * us * expan_s / c_sol);
          const double ah_tot = ah_m + ah_s;
          const double rhocp = rho(ix, iy, iz, ib) * (F * m.cp_melt + (cellfrac_nonair - F) * c_sol);
          const double vd = (um - us) * (um - us) / rhocp * k_diss;
          t(ix, iy, iz, ib) = tc + dt * (vd + ah_tot);
          if (vd != 0 && vd * dt > 0.1 * tc)
            std::cout << free_line("WARNING: high melt migration dissipation", ix, iy, iz, ib, vd * dt);
          if (ah_tot != 0 && std::abs(dt * ah_tot) > 0.1 * tc)
            std::cout << free_line("WARNING: high melt migration adiabatic change", ix, iy, iz, ib, ah_tot);
        }
    }
  t_sidesbcs(t, gl);
  // The ghosts still hold the velocities before the reduction: a move would
  // read them across process and block boundaries.
  segregation_velocity_ghosts(f, vm, vs, nx, ny, nz, nb);
}

}  // namespace orv
