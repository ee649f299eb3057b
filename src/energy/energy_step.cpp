#include "energy/energy_step.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/radiative_surface.hpp"
#include "conditions/sidesbcs.hpp"
#include "conditions/wall_heat_flux.hpp"
#include "energy/conduction.hpp"
#include "energy/heating.hpp"
#include "energy/implicit_conduction.hpp"
#include "energy/magma_conductivity.hpp"
#include "energy/temperature_constraints.hpp"
#include "material/conductivity.hpp"
#include "material/core_evolution.hpp"
#include "melting/field_melting.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "rheology/dissipation.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_temperature.hpp"

namespace orv {
namespace {

constexpr const char* routine = "diffusion_rq_vd_ah";

// Per-cell warnings of one kind: the first 10 in full (all with verbose),
// then one summary line with the rest.
struct CellWarnings {
  const char* text;
  int count = 0;
  void cell(int ix, int iy, int iz, int ib, double value) {
    ++count;
    if (count <= 10 || control.verbose)
      console::form(console::each_always, "(a,4i5,f8.1)", text, ix, iy, iz, ib, value);
  }
  void summary() const {
    if (count > 10 && !control.verbose)
      console::line(console::each_always, text, " in ", count - 10, " additional cells");
  }
};

// Implicit conduction of the step: solves T - dt cwk L(T) = T_start + dt
// dadt, and repeats from the start temperature with a shorter step while the
// core-mantle-boundary temperature or a cell changes too much or a cell
// turns negative. Every decision uses global values, so every process takes
// the same branch; the halvings are bounded. With core_cooling the bottom
// wall is coupled to the core through its sensitivity dtdot_df_core.
void implicit_step(const FView<double, 4>& a, const FView<double, 5>& tcond, const FArray<double, 4>& cwk,
                   const FArray<double, 4>& dadt, int nx, int ny, int nz, int nb, double& dt, double dtdot_df_core,
                   const std::function<void()>& after_solve, LevelHierarchy& levels, bool direct,
                   WallValues& walls) {
  constexpr int max_cuts = 60;
  const geominfo& gl = grid.gl;
  const double tdim = refstat.deltat_dimensional;
  FArray<double, 4> tstart(scalar_layout(gl)), c(scalar_layout(gl)), r(scalar_layout(gl));
  std::copy(a.begin(), a.end(), tstart.begin());
  const double bott_val_old = walls.bott_val;
  const double bott_change_max = 100 / tdim, intt_change_max = 200 / tdim;
  for (int cuts = 0;; ++cuts) {
    ORV_CHECK(cuts <= max_cuts, routine,
              "the implicit conduction step was shortened " + std::to_string(max_cuts) +
                  " times without an acceptable change of temperature");
    // Core coupling: the change of the CMB temperature over the step per
    // unit of conductive flux through the bottom wall. dtdot_df_core is in
    // K/s per model flux unit; the factor brings it to model temperature
    // per model time (1 in dimensional runs).
    const double e_core = refstat.core_cooling ? dtdot_df_core * core_rate_to_model() * dt / gl.dz(0, 0) : 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      c.flat(k) = dt * cwk.flat(k);
      r.flat(k) = a.flat(k) + dt * dadt.flat(k);
    }
    diffusion_solve(a, tcond, c, r, e_core, nx, ny, nz, nb, gl, levels, direct, walls);
    if (after_solve) after_solve();
    double intt_change = -1, tmax = -1, tmin = 1e10;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
            const double v = a(ix, iy, iz, ib);
            intt_change = std::max(intt_change, std::abs(v - tstart(ix, iy, iz, ib)));
            tmax = std::max(tmax, v);
            tmin = std::min(tmin, v);
          }
    grhigh(&intt_change, 1, gl);
    grhigh(&tmax, 1, gl);
    grlow(&tmin, 1, gl);
    ORV_CHECK(std::isfinite(intt_change) && std::isfinite(tmax) && std::isfinite(tmin), routine,
              "the implicit conduction gave a temperature that is not finite");
    // bott_val is common to every process (the solver makes it so).
    const double bott_change = std::abs(walls.bott_val - bott_val_old);
    if (bcs.bott_mode.rfind("iso0flux", 0) != 0 && bott_change > bott_change_max &&
        bott_change / bott_change_max > intt_change / intt_change_max) {
      console::line(console::always, "**** Reducing time-step due to too-large change in Tcmb", bott_val_old,
                    walls.bott_val);
      dt = 0.5 * dt * bott_change_max / bott_change;
    } else if (intt_change > intt_change_max) {
      console::line(console::always, "**** Reducing time-step due to too-large diffusive change in T", intt_change);
      dt = 0.5 * dt * intt_change_max / intt_change;
      double worst = -1;
      int wx = 0, wy = 0, wz = 0, wb = 1;
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = 0; iz < nz; ++iz)
          for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
              const double d = std::abs(a(ix, iy, iz, ib) - tstart(ix, iy, iz, ib));
              if (d > worst) {
                worst = d;
                wx = ix, wy = iy, wz = iz, wb = ib;
              }
            }
      console::form(console::each_always, "(a,4i4,2f12.3)", "   - position,old&new T:", wx, wy, wz, wb,
                    tstart(wx, wy, wz, wb), a(wx, wy, wz, wb));
    } else if (tmin < 0) {
      console::line(console::always, "**** Reducing time-step due to negative T", tmin);
      dt = 0.5 * dt;
    } else {
      console::form("(a,3f10.3)", "  After diffusion: Tmin,Tmax,dTmax =", tmin, tmax, intt_change);
      return;
    }
    std::copy(tstart.begin(), tstart.end(), a.begin());
    walls.bott_val = bott_val_old;
  }
}

// How much the magma-enhanced conductivity would change if the cells melted
// or froze to equilibrium at the new temperature a: the conductivities
// recomputed from a and the composition and melt of instantaneous melting,
// with the magma rule applied, compared with tcond face by face. Process 0
// prints the largest decrease and increase as factors. A diagnostic only:
// tcond is not replaced. Collective.
void report_magma_tcond_change(const FView<const double, 4>& a, const FView<const double, 5>& u,
                               const FView<const double, 4>& rho, const FView<const double, 5>& c,
                               const FView<const double, 5>& f, const FView<const double, 5>& tcond,
                               const FView<const double, 4>& cp, const FView<const double, 4>& expan, int nx, int ny,
                               int nz, int nb, TracerStore& tracers, const WallValues& walls) {
  const geominfo& gl = grid.gl;
  FArray<double, 4> tnew(scalar_layout(gl));
  FArray<double, 5> cnew(c.bounds()), fnew(f.bounds()), tcond_new(tcond.bounds());
  melting_new_tcf(a, c, f, u, gl, tracers, tnew, cnew, fnew);
  calc_tcond(a, cnew, fnew, nx, ny, nz, nb, tcond_new);
  calc_fluxbased_tcond_magma(a, cnew, fnew, rho, cp, expan, tcond_new, nx, ny, nz, nb);
  limit_interior_tcond_magma(tcond_new, nx, ny, nz, nb, walls);
  double dmax = -1e300, dmin = 1e300;
  for (int k = 1; k <= 3; ++k)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const double ratio = tcond_new(ix, iy, iz, ib, k) / tcond(ix, iy, iz, ib, k);
            dmax = std::max(dmax, ratio);
            dmin = std::min(dmin, ratio);
          }
  grhigh(&dmax, 1, gl);
  grlow(&dmin, 1, gl);
  console::line("TCOND CHANGE:", 1 / dmin, dmax);
}

}  // namespace

void diffusion_rq_vd_ah(const FView<double, 4>& a, const FView<const double, 5>& u, const FView<const double, 4>& rho,
                        const FView<const double, 5>& eta, const FView<const double, 5>& c,
                        const FView<const double, 5>& f, double /*akappa*/, const FView<double, 5>& tcond,
                        const FView<const double, 4>& cp, const FView<const double, 4>& expan, bool tfield, int nx,
                        int ny, int nz, int nb, double /*outside_val*/, double& dt, double total_time,
                        double dtdot_df_core, const FView<double, 2>& enprof, double& ftop, double& fbot,
                        TracerStore& tracers, LevelHierarchy& levels, bool direct, WallValues& walls) {
  const double t0 = dclock();
  const geominfo& gl = grid.gl;
  const timestep_t& ts = timestep;
  const refstat_t& r = refstat;
  ORV_CHECK(tfield, routine, "the energy step advances temperature only");
  check_layout(a, scalar_layout(gl), routine);
  check_layout(rho, scalar_layout(gl), routine);
  check_layout(cp, scalar_layout(gl), routine);
  check_layout(expan, scalar_layout(gl), routine);
  check_layout(u, vp_layout(gl), routine);
  ORV_CHECK(enprof.lbound(1) == 1 && enprof.ubound(1) == 6 && enprof.lbound(2) == 0 && enprof.ubound(2) >= grid.nztot,
            routine, "heat-budget profile must be (1:6, 0:nztot)");

  FArray<double, 4> dadt(scalar_layout(gl));
  // With temperature on the tracers the step starts from the field built
  // from them; the change of the step goes back onto them at the end.
  const bool on_tracers = tracerstuff.tracers_temperature;
  FArray<double, 4> tstart;
  if (on_tracers) {
    tstart.allocate(scalar_layout(gl));
    tracers_to_t(tracers, tstart, walls, nx, ny, nz, nb, tracerstuff.ttr_lininterp);
    std::copy(tstart.begin(), tstart.end(), a.begin());
  }
  // Magma-enhanced conductivity: the shares of the faces rewritten by the
  // chosen rule and limited by what the columns above can carry, and the
  // share's conduction of the wet adiabat as a heat sink.
  FArray<double, 4> div_kdta_dz;
  if (meltstuff.magma_effective_tcond) {
    div_kdta_dz.allocate(scalar_layout(gl));
    calc_fluxbased_tcond_magma(a, c, f, rho, cp, expan, tcond, nx, ny, nz, nb);
    limit_interior_tcond_magma(tcond, nx, ny, nz, nb, walls);
    calc_dtadz_divkdtadz(a, c, f, tcond, nx, ny, nz, nb, div_kdta_dz, walls);
  }
  const bool potential_t_advect =
      !on_tracers && control.compressible && control.phase_changes && !phase_change.effective_cp_alpha;

  // The fluxes reported for an explicit step are those of the temperature at its start.
  if (!ts.diffusion_implicit) topbotflux(a, tcond, walls, nx, ny, nz, nb, ftop, fbot, false);

  FArray<double, 4> disswk(scalar_layout(gl)), ahwk(scalar_layout(gl));
  // Implicit weight beta/(rho cp) of every owned cell.
  FArray<double, 4> cwk;
  if (ts.diffusion_implicit) cwk.allocate(scalar_layout(gl));
  if (r.di0 != 0) {
    visc_diss(u, eta, disswk, gl);
    if (!potential_t_advect) adiabatic_heating(a, u, rho, expan, ahwk, gl);
  }

  for (int iz = 0; iz < grid.nztot; ++iz)
    for (int row = 2; row <= 6; ++row) enprof(row, iz) = 0;

  double vdmax = 0, rqmax = 0;
  CellWarnings vdwarn{"WARNING: high viscous dissipation"}, ahwarn{"WARNING: high adiabatic heating"};
  const FView<const double, 4> ac(a);
  const FView<const double, 5> kc(tcond);
  for (int iz = 0; iz < nz; ++iz) {
    const ConductionLayer L = conduction_layer(gl, iz);
    double tdsum = 0, rhsum = 0, vdsum = 0, ahsum = 0, rhsuma = 0;
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = 0; iy < ny; ++iy)
        for (int ix = gl.yy_ixmin(iy); ix <= gl.yy_ixmax(iy); ++ix) {
          const double t = a(ix, iy, iz, ib);
          const double orhocp = 1.0 / (rho(ix, iy, iz, ib) * cp(ix, iy, iz, ib));
          const double vd = r.di0 * orhocp / r.ra0 * disswk(ix, iy, iz, ib);
          const double ah = ahwk(ix, iy, iz, ib) * orhocp;
          const double rq = internal_heating(c, f, rho(ix, iy, iz, ib), orhocp, total_time, ix, iy, iz, ib, gl);
          const double td = conduction_term(conduction_weights(L, gl, kc, ix, iy, ib), ac, ix, iy, iz, ib) * orhocp;
          dadt(ix, iy, iz, ib) = (1 - ts.diffusion_beta) * td + vd + ah + rq;
          if (div_kdta_dz.allocated()) dadt(ix, iy, iz, ib) -= div_kdta_dz(ix, iy, iz, ib) * orhocp;
          if (ts.diffusion_implicit) cwk(ix, iy, iz, ib) = ts.diffusion_beta * orhocp;
          if (vd != 0 && vd * dt > 0.1 * t) vdwarn.cell(ix, iy, iz, ib, vd * dt);
          if (ah != 0 && std::abs(ah * dt) > 0.1 * t) ahwarn.cell(ix, iy, iz, ib, ah * dt);
          vdmax = std::max(vdmax, vd);
          rqmax = std::max(rqmax, rq);
          const double area = gl.darea(ix, iy);
          vdsum += vd * area;
          ahsum += ah * area;
          rhsum += rq * area;
          rhsuma += rq * area / orhocp;
          tdsum += td * area;
        }
    const int izg = iz + gl.iz0;
    enprof(2, izg) = tdsum;
    enprof(3, izg) = rhsum;
    enprof(4, izg) = vdsum;
    enprof(5, izg) = ahsum;
    enprof(6, izg) = rhsuma;
  }
  vdwarn.summary();
  ahwarn.summary();
  grhigh(&vdmax, 1, gl);
  grhigh(&rqmax, 1, gl);

  // Time-step cuts for heating: after a cut, dt times the largest rate is 2 %
  // of the superadiabatic temperature scale. Without a temperature scale
  // there is nothing to compare with.
  const double dts = r.deltat_super;
  if (dt * vdmax > 0.1 * dts && dts != 0) {
    console::line(console::always, "**** Reducing time-step due to high viscous dissipation by factor",
                  0.02 * dts / (dt * vdmax));
    dt = 0.02 * dts / vdmax;
  }
  if (dt * rqmax > 0.1 * dts && dts != 0) {
    console::line(console::always, "WARNING: High internal heating -> large temperature rise");
    console::line(console::always, "**** Reducing time-step due to high internal heating by factor",
                  0.02 * dts / (dt * rqmax));
    dt = 0.02 * dts / rqmax;
  }
  ORV_CHECK(std::isfinite(dt) && dt > 0, routine, "time step not positive and finite: " + std::to_string(dt));

  if (ts.diffusion_implicit) {
    std::function<void()> after_solve;
    if (meltstuff.magma_effective_tcond)
      after_solve = [&] { report_magma_tcond_change(a, u, rho, c, f, tcond, cp, expan, nx, ny, nz, nb, tracers, walls); };
    implicit_step(a, tcond, cwk, dadt, nx, ny, nz, nb, dt, dtdot_df_core, after_solve, levels, direct, walls);
  } else {
    for (std::size_t k = 0; k < a.size(); ++k) a.flat(k) += dt * dadt.flat(k);
    t_sidesbcs(a, gl, walls);
  }

  // The radiative surface follows the new temperature.
  if (bcs.topt_mode.starts_with("radiative")) set_tsurf_radiative(a, tcond, nx, ny, nz, nb, gl, walls);
  if (bcs.air_layer) set_air_isothermal(a, c, nx, ny, nz, nb, walls.topt_val);

  // Heat-budget rows 2..6 as area-weighted layer means.
  const int nzt = grid.nztot;
  std::vector<double> buf(5 * static_cast<std::size_t>(nzt));
  for (int iz = 0; iz < nzt; ++iz)
    for (int row = 2; row <= 6; ++row) buf[static_cast<std::size_t>(5 * iz + row - 2)] = enprof(row, iz);
  grsum(buf.data(), 5 * nzt, gl);
  for (int iz = 0; iz < nzt; ++iz)
    for (int row = 2; row <= 6; ++row) enprof(row, iz) = buf[static_cast<std::size_t>(5 * iz + row - 2)] / gl.garea;

  if (r.topregion_adiabatic) set_topregion_adiabatic(a, nx, ny, nz, nb, dt);
  t_sidesbcs(a, gl, walls);
  if (bcs.air_layer) set_air_isothermal(a, c, nx, ny, nz, nb, walls.topt_val);
  if (ts.diffusion_implicit) topbotflux(a, tcond, walls, nx, ny, nz, nb, ftop, fbot, false);

  if (on_tracers) {
    for (std::size_t k = 0; k < a.size(); ++k) dadt.flat(k) = a.flat(k) - tstart.flat(k);
    adjust_tracer_t(tracers, dadt, nx, ny, nz, nb, tracerstuff.ttr_lininterp, false);
    smooth_tracer_t(tracers, a, c, rho, tcond, cp, walls, nx, ny, nz, nb, dt);
  }

  timing_add(timing_t::advdift, t0);
}

}  // namespace orv
