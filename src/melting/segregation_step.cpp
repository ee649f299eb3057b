/*
 * Moves melt and solid vertically past each other for one time step and heats the cells or the
 * tracers by that motion. trameltseg rebuilds the fields from the tracers, gets both velocities
 * from meltvelocity, and has segregation_cell_pass limit them and work out the heating before the
 * tracers move. The order matters, since the pass changes vm and vs in place and the move reads
 * the reduced values.
 */
#include "melting/segregation_step.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "material/effective_properties.hpp"
#include "material/property_lookups.hpp"
#include "melting/melt_velocity.hpp"
#include "parallel/field_layout.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_checks.hpp"
#include "tracers/tracer_exchange.hpp"
#include "tracers/tracer_temperature.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "tracers/velocity_interp.hpp"

namespace orv {

void segregation_cell_pass(const FView<const double, 5>& f, const FView<double, 4>& t, const FView<const double, 5>& c,
                           const FView<const double, 4>& rho, const FView<double, 4>& vm, const FView<double, 4>& vs,
                           const WallValues& w, int nx, int ny, int nz, int nb, double dt,
                           SegregationHeating* heating) {
  const geominfo& gl = grid.gl;
  const meltstuff_t& m = meltstuff;
  const refstat_t& r = refstat;
  const int ncomp = comppars.ncompfields, nmelt = m.nmeltfields;
  // f0 and cm stay zero: they let the property calls below see solid without melt and melt without
  // solid, so each phase gets its own expansivity.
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
            console::line(console::each_always, "WARNING from TraMeltSeg: Courant number >1:", courant,
                          "; adjusting v_seg accordingly");
            // Dividing both velocities by the same number keeps their ratio, and the faster phase
            // then crosses exactly one cell height in dt: at a Courant number of 2.5, um = 5 and
            // us = -1 become 2 and -0.4.
            um /= courant;
            us /= courant;
          }
          // Leaves before any rate is stored, which is why the heating arrays must come in already
          // zeroed.
          if (!control.compressible || um == 0) continue;
          const double tc = t(ix, iy, iz, ib), tm = t(ix, iy, iz - 1, ib), tp = t(ix, iy, iz + 1, ib);
          double s = 0;
          for (int k = 1; k <= comppars.ncompfieldsnonair; ++k) s += c(ix, iy, iz, ib, k);
          // A cell without solid has no solid composition to normalise.
          for (int k = 1; k <= ncomp; ++k) cs[k - 1] = s > 0 ? c(ix, iy, iz, ib, k) / s : 0.0;
          // F counts the rock melt fields alone, so the rock entries of fm sum to 1.
          for (int k = 1; k <= nmelt; ++k) fm[k - 1] = f(ix, iy, iz, ib, k) / F;
          const double cellfrac_nonair = s + F;
          const double expan_s = eff_expan_energy(iz, 1, tc, tp, tm, cs, f0);
          const double expan_m = fexpan(iz, 1, tc, tp, tm, cm, fm);
          const double c_sol = eff_cp_energy(iz, 1, tc, tp, tm, cs, f0);
          // Velocity is positive upward, so with positive expansivity a rising phase cools and a
          // sinking one warms.
          const double ah_m = -(r.grav0 * r.di0 * tc * um * expan_m / m.cp_melt);
          const double ah_s = -(r.grav0 * r.di0 * tc * us * expan_s / c_sol);
          const double ah_tot = ah_m + ah_s;
          // The solid weight cellfrac_nonair - F is s again, so air adds no heat capacity: F = 0.2
          // and s = 0.7 give weights of 0.2 and 0.7.
          const double rhocp = rho(ix, iy, iz, ib) * (F * m.cp_melt + (cellfrac_nonair - F) * c_sol);
          // Uses the velocities after the Courant reduction; the rate goes with the square of
          // their difference, so a Courant number of 2 cuts it to a quarter.
          const double vd = (um - us) * (um - us) / rhocp * k_diss;
          if (heating) {
            heating->vda(ix, iy, iz, ib) = vd;
            heating->aha_m(ix, iy, iz, ib) = ah_m;
            heating->aha_s(ix, iy, iz, ib) = ah_s;
          } else {
            t(ix, iy, iz, ib) = tc + dt * (vd + ah_tot);
          }
          // Both tests only warn; the change is applied or stored in full.
          if (vd != 0 && vd * dt > 0.1 * tc)
            console::line(console::each_always, "WARNING: high melt migration dissipation", ix, iy, iz, ib, vd * dt);
          if (ah_tot != 0 && std::abs(dt * ah_tot) > 0.1 * tc)
            console::line(console::each_always, "WARNING: high melt migration adiabatic change", ix, iy, iz, ib,
                          ah_tot);
        }
    }
  t_sidesbcs(t, gl, w);
  // The ghosts still hold the velocities before the reduction: a move would
  // read them across process and block boundaries.
  segregation_velocity_ghosts(f, vm, vs, nx, ny, nz, nb);
}

namespace {

// Ghost values of a heating rate: the halo update with zero-gradient walls,
// then negated across the bottom and top walls, so that the interpolated
// heating vanishes there.
void heating_ghosts(FArray<double, 4>& a, int nz) {
  const geominfo& gl = grid.gl;
  scalar_sidesbcs(a, gl, -1.0);
  for (int ib = a.lbound(4); ib <= a.ubound(4); ++ib)
    for (int iy = a.lbound(2); iy <= a.ubound(2); ++iy)
      for (int ix = a.lbound(1); ix <= a.ubound(1); ++ix) {
        // The loops include the lateral ghosts, and the halo update has to come first so that
        // these columns are negated from current values.
        if (gl.bot) a(ix, iy, -1, ib) = -a(ix, iy, 0, ib);
        if (gl.top) a(ix, iy, nz, ib) = -a(ix, iy, nz - 1, ib);
      }
}

}  // namespace

void trameltseg(TracerStore& ts, FView<double, 5> f, FView<double, 4> t, FView<double, 5> c, FView<const double, 4> rho,
                FView<double, 4> vm, FView<double, 4> vs, const WallValues& w, int nx, int ny, int nz, int nb,
                double dt, FView<double, 4> cont_nrc) {
  if (!meltstuff.melt_segregation) return;
  const tracerstuff_t& tr = tracerstuff;
  console::form("(a)", "TraMeltSeg - cell-averaging");
  tracers_to_cf(ts, c, f, rho, nx, ny, nz, nb, false, false, cont_nrc);
  std::optional<SegregationHeating> heating;
  if (tr.tracers_temperature) {
    tracers_to_t(ts, t, w, nx, ny, nz, nb, false);
    if (control.compressible) {
      heating.emplace();
      for (FArray<double, 4>* a : {&heating->vda, &heating->aha_m, &heating->aha_s}) {
        a->allocate(scalar_layout(grid.gl));
        a->fill(0.0);
      }
    }
  }
  meltvelocity(f, c, t, vm, vs, ts, nx, ny, nz, nb);
  segregation_cell_pass(f, t, c, rho, vm, vs, w, nx, ny, nz, nb, dt, heating ? &*heating : nullptr);
  if (heating)
    for (FArray<double, 4>* a : {&heating->vda, &heating->aha_m, &heating->aha_s}) heating_ghosts(*a, nz);

  const FView<const double, 4> vmc(vm), vsc(vs);
  for (int ib = 1; ib <= nb; ++ib)
    for (int j = 1; j <= ts.ntrl(ib); ++j) {
      double* r = ts.record(j, ib);
      const bool molten = r[tr.typepos - 1] >= 2 && r[tr.typepos - 1] <= 3;
      if (heating) {
        const double vd = value_at_tracer(r, heating->vda, ib, nx, ny, nz, true, true);
        const double ah = value_at_tracer(r, molten ? heating->aha_m : heating->aha_s, ib, nx, ny, nz, true, true);
        r[tr.temppos - 1] += dt * (vd + ah);
      }
      const FView<const double, 4>& v = molten ? vmc : vsc;
      // The first velocity serves only to find the halfway height; the full step starts again from
      // the old one. With r[2] = 0.50, dt = 0.1, vz0 = 1 and vz1 = 0.8, zhalf is 0.55 and the
      // tracer ends at 0.58.
      const double vz0 = v_i_zonly(r[0], r[1], r[2], v, ib, 1, nx, ny, nz);
      double zhalf = r[2] + 0.5 * dt * vz0;
      // Keeps the second lookup from going below the bottom; the negated test also catches a zhalf
      // that is not a number.
      if (!(zhalf >= 0)) zhalf = 0;
      const double vz1 = v_i_zonly(r[0], r[1], zhalf, v, ib, 1, nx, ny, nz);
      r[2] = std::max(r[2] + dt * vz1, 0.0);
    }
  // Only the height has changed, so a vertical exchange is enough; it precedes the checks so that
  // they see each tracer with its new owner.
  vertical_exchange_tracers(ts);
  check_int_tracers(ts);
  check_tracers(ts);
}

}  // namespace orv
