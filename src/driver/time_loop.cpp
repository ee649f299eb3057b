#include "driver/time_loop.hpp"

#include <algorithm>
#include <numbers>

#include "base/format.hpp"
#include "conditions/continental_rafts.hpp"
#include "conditions/plate_data_files.hpp"
#include "conditions/plate_reconstruction.hpp"
#include "conditions/side_inflow.hpp"
#include "rheology/vx_edge.hpp"
#include "conditions/temperature_bcs.hpp"
#include "conditions/wall_heat_flux.hpp"
#include "driver/buoyancy.hpp"
#include "driver/diagnostics.hpp"
#include "driver/frame_output.hpp"
#include "driver/stop_rules.hpp"
#include "driver/time_series.hpp"
#include "energy/advection.hpp"
#include "energy/energy_step.hpp"
#include "energy/time_step.hpp"
#include "material/atmosphere.hpp"
#include "material/conductivity.hpp"
#include "material/core_evolution.hpp"
#include "material/density.hpp"
#include "material/effective_properties.hpp"
#include "material/rayleigh_gravity.hpp"
#include "melting/melt_velocity.hpp"
#include "melting/melting_step.hpp"
#include "melting/segregation_step.hpp"
#include "melting/ttg_source.hpp"
#include "output/tomography.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "rheology/calc_visc.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "stokes/stokes_solve.hpp"
#include "tracers/air_tracers.hpp"
#include "tracers/tracer_advection.hpp"
#include "tracers/trace_element_decay.hpp"
#include "tracers/tracer_strain.hpp"
#include "tracers/tracer_diagnostics.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "tracers/water_exchange.hpp"
#include "tracers/tracer_temperature.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// Component k of the melt-velocity field (1 melt, 2 solid) as a scalar
// field.
FView<double, 4> vmelt_component(FieldArrays& f, int k) {
  if (!control.melting) return {};
  return FView<double, 4>(&f.vmelt(-1, -1, -1, 1, k), scalar_layout(grid.gl));
}

// The state of a first pass: nothing is advanced, the fluxes come from the
// initial temperature field.
void first_pass(RunState& rs, FieldArrays& f) {
  calc_tcond(f.temp, f.comp, f.fmelt, grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, f.conductivity);
  f.enprof.fill(0.0);
  // Mean heat flux through the top and the bottom of the initial fields.
  topbotflux(f.temp, f.conductivity, rs.walls, grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, rs.ftop, rs.fbot,
             false);
  rs.psurf = 0;
  rs.fw = 0;
  rs.dmh2o_total = 0;
  rs.h_cool = 0;
  rs.dt = 0;
}

// 100 times the cumulative outgassed water of the tracer chemistry: 0
// unless tracers run with the water trace element.
double outgassed_water(const TracerBudget& budget) {
  if (!control.tracers || !tracerstuff.traceelement_water) return 0;
  return 100 * outgassed_at(&budget, tracerstuff.h2opos);
}

// The step's time step and Courant numbers (unless quiet).
void progress_lines(const RunState& rs) {
  const double dt = rs.dt;
  if (control.dimensional_units) {
    const double yr = refstat.seconds_in_year;
    console::form("(a,1pe10.3,a,1pe10.3,a)", "********dt =", dt / yr, " yr ; total t =", rs.total_time / yr, " yr");
  } else {
    console::form("(a12,1pe10.3,a12,1pe10.3)", "********dt =", dt, " ; total t =", rs.total_time);
  }
  console::form("(a,2f9.5)", "   Timestep fraction, diff & adv = ", dt / rs.dt_diff, dt / rs.dt_adv);
  const double courant_diff = dt / rs.dt_diff * timestep.alpha_diff;
  console::form("(a,2f9.5)", "      Courant number, diff & adv = ", courant_diff, dt / rs.dt_adv * timestep.alpha_adv);
  if (courant_diff > 1 && !timestep.diffusion_implicit)
    console::line("  WARNING: Diffusion Courant number > 1 requires diffusion_implicit!");
}

// A later pass up to the new time: time step, conduction and heating, core
// and surface, advection of temperature, tracers and composition.
void advance_pass(RunState& rs, FieldArrays& f, StokesSolver& sd, TracerStore& ts) {
  console::form(console::always, "(a,i6,a)", "**********************Time step :", rs.istep, "************************");

  // With melt segregation the melt and solid velocities are computed here.
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  const FView<double, 4> vm = vmelt_component(f, 1), vs = vmelt_component(f, 2);
  if (control.melting && meltstuff.melt_segregation) meltvelocity(f.fmelt, f.comp, f.temp, vm, vs, ts, nx, ny, nz, nb);
  calc_tcond(f.temp, f.comp, f.fmelt, nx, ny, nz, nb, f.conductivity);
  calc_cp_expan_eff(f.temp, f.comp, f.fmelt, nx, ny, nz, nb, f.heatcap, f.expan);
  rs.dt = set_timestep(f.u, f.vmelt, f.conductivity, f.rho, f.heatcap, nx, ny, nz, nb, rs.dt, rs.dt_diff, rs.dt_adv,
                       rs.dt_first_call);

  if (control.clb_experiment) clb_topbot(rs.total_time, rs.walls.topt_val, rs.walls.bott_val);

  rs.h_cool = 0;
  if (!control.wqn_bm && !control.chem_bm1) {
    std::copy(f.temp.begin(), f.temp.end(), f.temp_old.begin());
    f.enprof.fill(0.0);
    diffusion_rq_vd_ah(f.temp, f.u, f.rho, f.eta, f.comp, f.fmelt, 1.0, f.conductivity, f.heatcap, f.expan, true, nx,
                       ny, nz, nb, bcs.outt_val, rs.dt, rs.total_time, rs.core.dtdot_df_core, f.enprof, rs.ftop,
                       rs.fbot, ts, sd.levels(), sd.direct(), rs.walls);
    // Cooling heat loss: the enthalpy the step removed, as a flux through the surface.
    FArray<double, 4> change(f.temp.bounds());
    for (std::size_t k = 0; k < change.size(); ++k) change.flat(k) = f.temp_old.flat(k) - f.temp.flat(k);
    rs.h_cool = total_enthalpy(change, f.rho, f.heatcap, nx, ny, nz, nb, grid.gl) * 4 * std::numbers::pi /
                (grid.gl.garea * rs.dt);
  }

  // A step below the rounding of the model time would leave the clock where
  // it is, and every later step would repeat the same time.
  if (!(rs.total_time + rs.dt > rs.total_time))
    ORV_FAIL(collective, "ERROR: the model time no longer advances: the time step " + real_text(rs.dt) +
                             " is below the rounding of the time " + real_text(rs.total_time));
  rs.total_time += rs.dt;

  progress_lines(rs);

  // The core cools by the bottom flux of the conduction step; the surface
  // temperature follows the atmosphere model.
  if (refstat.core_cooling) evolve_core_qmr(rs.core, rs.walls.bott_val, rs.fbot, rs.total_time, rs.dt);
  if (control.atmosphere)
    evolve_surface_conditions(rs.ftop, rs.total_time, rs.walls.topt_val, rs.fw, outgassed_water(ts.budget), rs.psurf,
                              rs.dmh2o_total);
  advection_field(f.temp, f.u, f.rho, f.comp, f.fmelt, rs.walls, true, nx, ny, nz, nb, bcs.outt_val, rs.dt,
                  timestep.iord, f.enprof, comppars.lenardic_filter);
  // With tracers: advection; decay of the trace elements, water uptake and
  // grain size; finite strain; air and rock tracers put back on their sides
  // of a free surface and the air tracers per cell evened out; weak faults;
  // melt segregation, then melting, eruption and intrusion. Without them the
  // first composition field is advected.
  if (control.tracers) {
    advect_tracers(ts, f.u, nx, ny, nz, nb, rs.dt);
    timestep_traceelements_grainsize(ts, rs.dt, f.u, f.eta, f.stressgs, f.vdissgs, rs.walls);
    if (tracerstuff.tracers_strain) shear_tracers(ts, rs.dt, f.u, nx, ny, nz, nb, grid.gl);
    if (bcs.free_surface_duretz) {
      free_surface_unmix(ts, f.comp);
      air_ntracers_equalise(ts, f.comp, rs.istep);
    }
    if (tracerstuff.tracers_weakfault && bcs.plates_pannor) reinsert_pannorweakfault(ts, rs.total_time, rs.plate_files);
    if (control.melting) {
      if (meltstuff.melt_segregation)
        trameltseg(ts, f.fmelt, f.temp, f.comp, f.rho, vm, vs, rs.walls, nx, ny, nz, nb, rs.dt, f.cont_nrc);
      tramelterupt(ts, f.fmelt, f.temp, f.comp, f.rho, f.u, rs.walls, nx, ny, nz, nb, rs.dt, rs.total_time,
                   f.cont_nrc, rs.melt, rs.istep);
    }
  } else if (control.composition) {
    const FView<double, 4> c1(f.comp.data(), f.temp.bounds());
    advection_field(c1, f.u, f.rho, f.comp, f.fmelt, rs.walls, false, nx, ny, nz, nb, comppars.outc_val, rs.dt,
                    timestep.iord, f.enprof, comppars.lenardic_filter);
  }
  if (control.cont_rafts) adv_cont(rs.walls.rafts, rs.dt);
}

}  // namespace

void step_to_velocity_solve(RunState& rs, FieldArrays& f, StokesSolver& sd, TracerStore& ts) {
  if (rs.first)
    first_pass(rs, f);
  else
    advance_pass(rs, f, sd, ts);

  // The water exchange with the atmosphere.
  if (control.atmosphere && control.tracers && control.melting)
    influx_h2o(ts, f.comp, f.fmelt, rs.dt, rs.total_time, rs.fw, rs.mh2o_total, rs.mh2o_mantle, rs.mh2o_crust,
               rs.dmh2o, rs.dmh2o_total);

  // Imposed surface velocities for the new time.
  if (bcs.top_rigid && bcs.plates_pannor) {
    console::line("Using plate velocity reconstructions as vbcs: Pannor's interface");
    readpannorvelocityfile_age(rs.total_time, rs.plate_files, rs.walls);
    console::text(std::string(13, ' ') + "\n");
  } else if (bcs.top_rigid && bcs.plates_vosk) {
    const double t0 = dclock();
    console::line("Using plate velocity reconstructions as vbcs: Vosk's interface");
    get_platesid(grid.gl.nxpn, grid.gl.nypn, grid.gl.nzpn, grid.gl.nbpn, rs.total_time, rs.platesvosk, rs.walls);
    console::line("Time used for Vosk's routines: ", dclock() - t0, " seconds");
    console::text(std::string(13, ' ') + "\n");
  }

  // The continent map of Earth-like continents was computed once at
  // start-up (it does not change with time).
  if (control.cont_tracers && contstuff.imode_cont.starts_with("Earth"))
    console::line(console::always, "Using Earth-like continent polygons");

  console::form("(a,$)", "for RHS - ");

  // Composition and melt come from the tracers, and with tracer
  // temperatures the temperature, except in the tracer benchmark, whose one
  // massless tracer moves in an analytic flow; with felsic-source tracking
  // the source cells are marked here.
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;
  if (control.tracers && !control.wqn_bm)
    tracers_to_cf(ts, f.comp, f.fmelt, f.rho, nx, ny, nz, nb, tracerstuff.ctr_lininterp,
                  tracerstuff.traceelement_cell_mass, f.cont_nrc);
  if (control.tracers && tracerstuff.tracers_temperature)
    tracers_to_t(ts, f.temp, rs.walls, nx, ny, nz, nb, tracerstuff.ttr_lininterp);
  if (meltstuff.trackttgsource) checkttgformation(f.ttgsource, f.temp, f.comp, f.u, grid.gl);

  // Densities: rho from temperature, composition and melt, rho4rhs with the
  // phase-change buoyancy; the solver takes rho, or the full density with an
  // air layer or density-jump stabilisation.
  // With dens_read_darsel all three come from the tomography model.
  if (control.dens_read_darsel) {
    darsel_file_read(f.rho, 1, rs.walls);
    std::copy(f.rho.begin(), f.rho.end(), f.rho4rhs.begin());
    std::copy(f.rho.begin(), f.rho.end(), f.rho4solver.begin());
  } else {
    calc_dens(f.rho, f.temp, f.comp, f.fmelt, nx, ny, nz, nb, refstat.density_mode);
    calc_dens(f.rho4rhs, f.temp, f.comp, f.fmelt, nx, ny, nz, nb, 3);
    if (bcs.air_layer || timestep.density_jump_stabilization)
      calc_dens(f.rho4solver, f.temp, f.comp, f.fmelt, nx, ny, nz, nb, 2);
    else
      std::copy(f.rho.begin(), f.rho.end(), f.rho4solver.begin());
  }

  setup_rhs_pstatic(f.rhs, f.rho4rhs, f.grav, f.p_static, f.u, rs.first);

  // The viscosity of every slot (the solver carries it to its coarse
  // levels), then the side-inflow profile of "s" or "l" x walls.
  calc_visc(f.temp, f.comp, f.fmelt, f.u, f.rho, f.eta, grid.gl, rs.walls, sd.ivisc_flag());
  if (bcs.x_bc.substr(0, 2).find_first_of("sl") != std::string::npos) calc_vx_edge(rs.walls);

  // Velocity and pressure; the solver's report continues the open line. The
  // stencils of the solve look ahead by the pass's time step.
  sd.set_time_step(rs.dt);
  if (control.wqn_bm)
    wqnbm_vel(f.u, rs.walls);
  else
    sd.solve({f.u, f.temp, f.comp, f.fmelt, f.rho4solver, f.eta, f.rhs, grid.gl}, sd.settings().iter.errmax);

  if (control.cont_rafts) v_cont(rs.walls.rafts, f.u, nx, ny, nz, nb, grid.gl);
}

void time_loop(RunState& rs, FieldArrays& f, StokesSolver& sd, TracerStore& ts) {
  const geominfo& gl = grid.gl;
  start_stop_clock(rs.stop_clock, read_stop_clocks());

  for (rs.istep = rs.istep0; rs.istep <= timestep.nsteps; ++rs.istep) {
    rs.first = (rs.istep == rs.istep0);
    rs.step_clock = dclock();
    step_to_velocity_solve(rs, f, sd, ts);

    calc_step_diagnostics(rs.diag, rs.ftop, rs.fbot, rs.melt, f.temp, f.u, f.eta, f.comp, f.fmelt, f.rho4solver,
                          f.enprof, gl);
    rs.diag.ee = entrainment(ts, 0.5 * grid.domain_depth);
    const time_row_state row{rs.core.r_ic,     rs.psurf,        rs.fw,           rs.mh2o_total,
                             rs.mh2o_mantle,   rs.mh2o_crust,   rs.dmh2o,        rs.core.s_core,
                             rs.core.tc_core,  rs.core.ts_core, rs.melt,         &ts.budget,
                             rs.walls.topt_val, rs.walls.bott_val};
    record_step(rs.diag, rs.istep, rs.istep0, rs.total_time, rs.first, rs.h_cool, row, rs.files.time_name,
                rs.files.cont_name, rs.walls.rafts);
    if (tracerstuff.tracers_timemelt || tracerstuff.tracers_surfage)
      tracers_to_age(ts, true, rs.total_time, f.age, f.nmelt, f.agesurf, gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);
    check_traceelement_conservation(ts, f.rho4solver, gl.nxpn, gl.nypn, gl.nzpn, gl.nbpn);
    close_step_diagnostics(rs.step_clock);

    rs.time_to_stop = stop_test(rs.stop_clock, rs.total_time, rs.stime, gl);
    // The last pass writes a frame whatever ends the run, the step count
    // included, so that a continued run starts where this one ended.
    const bool last_pass = rs.time_to_stop || rs.istep == timestep.nsteps;
    if (frame_due(rs.istep, rs.total_time, last_pass, rs.istep_lastwrite, rs.time_lastwrite))
      frame_output(rs, f, sd, ts);

    console::line(console::always);
    console::flush(console::always);
    if (rs.time_to_stop) {
      ++rs.istep;
      break;
    }
  }
}

}  // namespace orv
