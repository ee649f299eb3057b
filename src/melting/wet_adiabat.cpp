/*
 * Computes the vertical temperature gradient on horizontal cell faces for an adiabat that may be
 * partly molten. Each face takes the means of the two cells it separates; from these come the
 * effective expansion and heat capacity of the dry gradient, and on partly molten faces tmelting
 * supplies the slope of the melting temperature. The shared grid, comppars, meltstuff and refstat
 * records must be set up before the call.
 */
#include "melting/wet_adiabat.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "material/effective_properties.hpp"
#include "melting/melting_temperature.hpp"
#include "state/comppars.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"

namespace orv {

void dt_dz_wet_adiabat(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
                       const FView<double, 4>& dtdz, int nx, int ny, int nz, int nb) {
  (void)nx;
  const geominfo& gl = grid.gl;
  const int ncomp = comppars.ncompfields, nmelt = meltstuff.nmeltfields;
  std::vector<double> cc(ncomp), fc(nmelt);
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = -1; iz <= nz; ++iz)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) dtdz(ix, iy, iz, ib) = 0;

  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz <= nz; ++iz) {
      // Depths of the face and of the cell centres above and below it, kept
      // inside the domain (a ghost centre lies outside it).
      const double d_face = grid.domain_depth - gl.z(0, iz);
      double d_up = grid.domain_depth - gl.z(1, iz);
      // At the top wall the centre above has negative depth; the clamp also shortens spacing, so
      // the slope below still divides by the distance really spanned.
      if (!(d_up >= 0)) d_up = 0;
      double d_low = grid.domain_depth - gl.z(1, iz - 1);
      if (!(d_low <= grid.domain_depth)) d_low = grid.domain_depth;
      const double spacing = d_low - d_up;
      // The limits keep the stencil within one ghost layer: at iz = 0 the lower index is -1
      // instead of -2, so tm becomes the ghost cell's own temperature.
      const int izp = std::min(iz + 1, nz), izmm = std::max(iz - 2, -1);
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          const double tc = (t(ix, iy, iz, ib) + t(ix, iy, iz - 1, ib)) / 2;
          const double tp = (t(ix, iy, iz, ib) + t(ix, iy, izp, ib)) / 2;
          const double tm = (t(ix, iy, iz - 1, ib) + t(ix, iy, izmm, ib)) / 2;
          for (int k = 1; k <= ncomp; ++k) cc[k - 1] = (c(ix, iy, iz, ib, k) + c(ix, iy, iz - 1, ib, k)) / 2;
          double ff = 0;
          for (int k = 1; k <= nmelt; ++k) {
            fc[k - 1] = (f(ix, iy, iz, ib, k) + f(ix, iy, iz - 1, ib, k)) / 2;
            // Further melt fields enter the property calls through fc but do not decide whether
            // the face counts as partly molten.
            if (k <= meltstuff.nmeltfieldsrock) ff += fc[k - 1];
          }
          const double expan = eff_expan_energy(iz, 0, tc, tp, tm, cc, fc);
          const double cp = eff_cp_energy(iz, 0, tc, tp, tm, cc, fc);
          const double g_dry = -refstat.di0 * refstat.grav0 * expan * tc / cp;
          // Only the molten end has a tolerance: a sum of 0.99995 takes the dry gradient, 0.00005
          // the mix.
          if (ff == 0 || std::abs(ff - 1) < 1e-4) {
            dtdz(ix, iy, iz, ib) = g_dry;
            continue;
          }
          double dm = 0, dfr = 0, unused1 = 0, unused2 = 0;
          tmelting(d_face, cc, fc, dm, dfr);
          // With latent_dtmelt = 300 and dm = dfr = 100, w is 300 / 400 = 0.75, so the melting
          // slope supplies three quarters of the gradient.
          const double w = meltstuff.latent_dtmelt / ((dm + dfr) / 2 + meltstuff.latent_dtmelt);
          // Both calls keep the face's composition and melt fractions, so the difference holds the
          // effect of depth alone.
          const double t_up = tmelting(d_up, cc, fc, unused1, unused2);
          const double t_low = tmelting(d_low, cc, fc, unused1, unused2);
          dtdz(ix, iy, iz, ib) = w * (t_up - t_low) / spacing + (1 - w) * g_dry;
        }
    }
}

}  // namespace orv
