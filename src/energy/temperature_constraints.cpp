/*
 * Two in-place corrections of the temperature, each returning at once unless its switch in the
 * shared run state is set: one assigns a fixed value cell by cell, the other blends whole layers
 * with a target.
 */
#include "energy/temperature_constraints.hpp"

#include <cmath>

#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {

void set_air_isothermal(const FView<double, 4>& t, const FView<const double, 5>& c, int nx, int ny, int nz, int nb,
                        double topt) {
  if (!bcs.air_layer) return;
  const int ca = comppars.c_air;
  for (int ib = 1; ib <= nb; ++ib)
    for (int iz = 0; iz < nz; ++iz)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix)
          if (c(ix, iy, iz, ib, ca) > bcs.air_threshold) t(ix, iy, iz, ib) = topt;
}

void set_topregion_adiabatic(const FView<double, 4>& a, int nx, int ny, int nz, int nb, double dt) {
  const refstat_t& r = refstat;
  if (!r.topregion_adiabatic) return;
  // The constant is -ln 2, so f is the share of the old value that survives: dt equal to the
  // half-life gives 0.5, twice that 0.25.
  const double f = std::exp(-0.6931471805599453 * dt / r.topregion_thalf);
  for (int iz = 0; iz < nz; ++iz) {
    if (!(grid.zl(1, iz) > r.topregion_z)) continue;
    // iz0 turns the local layer into the global one that indexes the reference profile; global
    // layer 3 reads entry 7.
    const int k = grid.gl.iz0 + iz;
    const double target = control.compressible ? r.tref_adiabat(2 * k + 1) : 0.0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) a(ix, iy, iz, ib) = a(ix, iy, iz, ib) * f + (1 - f) * target;
  }
}

}  // namespace orv
