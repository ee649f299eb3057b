// Keys of group switches: the run-wide on/off switches of record control.
#include "params/param_table.hpp"
#include "state/control.hpp"

namespace orv::params {

// Ties the run-wide switches to the shared record control, which other groups consult:
// group_refstate takes the address of dimensional_units from it to govern the limits on its
// material scales. The function only describes the keys; what one switch does to another, such as
// cont_tracers turning tracers on, is told in the help texts and not carried out here. The value
// found in control right after reading may thus differ from the one the run works with. A rule
// added to a help text needs its counterpart where the switches are evaluated.
ParamGroup group_switches() {
  // From here on control means this local reference, which hides the record of the same name in
  // orv; the qualified name on the right is what still reaches the record. It must stay a
  // reference, so that the entries point at the one object whose dimensional_units is also used by
  // group_refstate. With a copy, a value read for that key would go to a local, and the limits on
  // density, heat capacity and conductivity would go on following the untouched flag in the shared
  // record.
  auto& control = writable(orv::control);
  // Four switches default to on: dens_strat, dens_actual, multig_solve and dimensional_units. The
  // two density switches form a ranking, not a pair of alternatives. With both on, buoyancy comes
  // from the full density field; with dens_actual off and dens_strat left on, from the reference
  // profile; with both off the run is Boussinesq. Turning off dens_strat alone therefore changes
  // nothing in the buoyancy. Changing the default of dimensional_units would alter the unit in
  // which all unit-bearing keys of a file that omits it are understood, and with it the limits in
  // group refstate.
  return {
      "switches",
      "The run-wide on and off switches: what the run computes (compressibility, melting, composition, tracers, phase "
      "changes, continents, the atmosphere), whether it works in physical units, and how much it reports.",
      {
          key("verbose", control.verbose, false,
              {"Extra output on the screen: the groups as they are read, and detail of the solvers; overrides quiet",
               "none", "none", ""}),
          key("quiet", control.quiet, false,
              {"Shrink the per-step report on the screen to the step's header line and leave out routine progress "
               "messages; the files are written as before",
               "none", "none", "verbose off"}),
          key("try_continue", control.try_continue, false,
              {"Continue from the last complete frame of an earlier run with the same output stem when one is found; "
               "otherwise start from the initial conditions",
               "none", "none", ""}),
          key("compressible", control.compressible, false,
              {"Compressible (anelastic) equations: adiabatic heating and compressible continuity; switched off when "
               "di0 is 0 in a non-dimensional run, on with perplex_properties",
               "none", "none", ""}),
          key("dens_strat", control.dens_strat, true,
              {"Buoyancy from the depth-dependent reference density profile", "none", "none", "dens_actual off"}),
          key("dens_actual", control.dens_actual, true,
              {"Buoyancy from the full density field (takes precedence over dens_strat); switch both off for a "
               "Boussinesq run",
               "none", "none", ""}),
          key("melting", control.melting, false,
              {"Melting and freezing, melt fields and magmatism (group melt)", "none", "none", ""}),
          key("composition", control.composition, false,
              {"Composition fields (group compin, and the tracers' composition)", "none", "none", ""}),
          key("phase_changes", control.phase_changes, false,
              {"Solid-solid phase transitions of group phase; off when the thermodynamic property tables are used",
               "none", "none", ""}),
          key("geoid_kernel_mode", control.geoid_kernel_mode, false,
              {"Compute the geoid and topography response kernels after start-up, then end the run", "none", "none",
               ""}),
          key("tracers", control.tracers, false,
              {"Lagrangian tracers (group tracersin) that carry composition, melt and other properties; switched on by "
               "cont_tracers",
               "none", "none", ""}),
          key("cont_rafts", control.cont_rafts, false,
              {"Rigid continental rafts moved with the flow (group continents); excludes cont_tracers", "none", "none",
               "ncont at least 1"}),
          key("cont_tracers", control.cont_tracers, false,
              {"Continents carried by tracers (group continents; switches tracers on); excludes cont_rafts", "none",
               "none", ""}),
          key("clb_experiment", control.clb_experiment, false,
              {"Boundary-temperature experiment: its own initial temperature, and top and bottom temperatures set "
               "every step from a fixed function of model time",
               "none", "none", ""}),
          key("chem_bm1", control.chem_bm1, false,
              {"Chemical benchmark: a dense layer on tracers advected without solving for heat, with its own time-step "
               "rule",
               "none", "none", "tracers; dimensional_units off"}),
          key("wqn_bm", control.wqn_bm, false,
              {"Prescribed-velocity benchmark: the velocity is set analytically instead of solved, with its own "
               "time-step rule",
               "none", "none", ""}),
          key("io_tidal_heating", control.io_tidal_heating, false,
              {"Multiply the internal heating by the tidal dissipation pattern of Io", "none", "none", ""}),
          key("multig_solve", control.multig_solve, true,
              {"Solve the Stokes equations by multigrid (group multi) rather than by plain relaxation on the fine "
               "grid; off with the direct solution",
               "none", "none", ""}),
          key("plates_analyse", control.plates_analyse, false,
              {"Analyse the surface flow into plates at every frame and write the plate files", "none", "none", ""}),
          key("dimensional_units", control.dimensional_units, true,
              {"Read the keys and write the output in physical (SI) units; off: non-dimensional (see Units)", "none",
               "none", ""}),
          key("total_pressure", control.total_pressure, false,
              {"Work with the total rather than the dynamic pressure; switched on with free_surface_duretz", "none",
               "none", ""}),
          key("dens_read_darsel", control.dens_read_darsel, false,
              {"Take the density from the tomography model file Tinv_model.bin of the run folder instead of computing "
               "it",
               "none", "none", ""}),
          key("visc_read_darsel", control.visc_read_darsel, false,
              {"Take the viscosity from the tomography model file instead of the viscosity law, in the kernel "
               "computation",
               "none", "none", "geoid_kernel_mode"}),
          key("atmosphere", control.atmosphere, false,
              {"Evolve the surface temperature with the atmosphere model of group atm_stuff after every step, and "
               "write its columns in the time series",
               "none", "none", ""}),
      }};
}

}  // namespace orv::params
