// What the keys of group switches mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Builds the reference text for the on/off keys and returns it by value: one paragraph on the
// group, then one row of strings per key. A row gives, in order, the key, its meaning, its unit in
// a physical run, its unit in a non-dimensional run, and the settings it depends on, with an empty
// string where no such condition is stated. Both units are "none" throughout, as a switch has no
// dimension. The function takes no input and keeps no state, so it can be called at any point and
// in any order. Couplings such as cont_tracers turning tracers on are only described here, so the
// text must follow the code that carries them out.
GroupDoc key_docs_switches() {
  // Rules that tie two switches are told from both sides, so a change to one row usually needs its
  // partner changed too. With dens_strat and dens_actual both on, the dens_actual row claims
  // precedence and the dens_strat row ends in "dens_actual off", so both tell the reader that the
  // full density field is used. The same holds for verbose with quiet, and for cont_rafts with
  // cont_tracers, which exclude each other. Long texts are adjacent literals that the compiler
  // joins with nothing between them: each piece needs its own space at the break, and a comma lost
  // between two fields would fuse them into one.
  return {
      "The run-wide on and off switches: what the run computes (compressibility, melting, composition, "
      "tracers, phase changes, continents, the atmosphere), whether it works in physical units, and how "
      "much it reports.",
      {
          {"verbose",
           "Extra output on the screen: the groups as they are read, and detail of the solvers; "
           "overrides quiet",
           "none", "none", ""},
          {"quiet",
           "Shrink the per-step report on the screen to the step's header line and leave out routine "
           "progress messages; the files are written as before",
           "none", "none", "verbose off"},
          {"try_continue",
           "Continue from the last complete frame of an earlier run with the same output stem "
           "when one is found; otherwise start from the initial conditions",
           "none", "none", ""},
          {"compressible",
           "Compressible (anelastic) equations: adiabatic heating and compressible continuity; "
           "switched off when di0 is 0 in a non-dimensional run, on with perplex_properties",
           "none", "none", ""},
          {"dens_strat", "Buoyancy from the depth-dependent reference density profile", "none", "none",
           "dens_actual off"},
          {"dens_actual",
           "Buoyancy from the full density field (takes precedence over dens_strat); "
           "switch both off for a Boussinesq run",
           "none", "none", ""},
          {"melting", "Melting and freezing, melt fields and magmatism (group melt)", "none", "none", ""},
          {"composition", "Composition fields (group compin, and the tracers' composition)", "none", "none", ""},
          {"phase_changes",
           "Solid-solid phase transitions of group phase; off when the thermodynamic property "
           "tables are used",
           "none", "none", ""},
          {"geoid_kernel_mode",
           "Compute the geoid and topography response kernels after start-up, then end "
           "the run",
           "none", "none", ""},
          {"tracers",
           "Lagrangian tracers (group tracersin) that carry composition, melt and other properties; "
           "switched on by cont_tracers",
           "none", "none", ""},
          {"cont_rafts",
           "Rigid continental rafts moved with the flow (group continents); excludes "
           "cont_tracers",
           "none", "none", "ncont at least 1"},
          {"cont_tracers",
           "Continents carried by tracers (group continents; switches tracers on); excludes "
           "cont_rafts",
           "none", "none", ""},
          {"clb_experiment",
           "Boundary-temperature experiment: its own initial temperature, and top and bottom "
           "temperatures set every step from a fixed function of model time",
           "none", "none", ""},
          {"chem_bm1",
           "Chemical benchmark: a dense layer on tracers advected without solving for heat, with "
           "its own time-step rule",
           "none", "none", "tracers; dimensional_units off"},
          {"wqn_bm",
           "Prescribed-velocity benchmark: the velocity is set analytically instead of solved, with "
           "its own time-step rule",
           "none", "none", ""},
          {"io_tidal_heating", "Multiply the internal heating by the tidal dissipation pattern of Io", "none", "none",
           ""},
          {"multig_solve",
           "Solve the Stokes equations by multigrid (group multi) rather than by plain "
           "relaxation on the fine grid; off with the direct solution",
           "none", "none", ""},
          {"plates_analyse", "Analyse the surface flow into plates at every frame and write the plate files", "none",
           "none", ""},
          {"dimensional_units",
           "Read the keys and write the output in physical (SI) units; off: "
           "non-dimensional (see Units)",
           "none", "none", ""},
          {"total_pressure",
           "Work with the total rather than the dynamic pressure; switched on with "
           "free_surface_duretz",
           "none", "none", ""},
          {"dens_read_darsel",
           "Take the density from the tomography model file Tinv_model.bin of the run folder "
           "instead of computing it",
           "none", "none", ""},
          {"visc_read_darsel",
           "Take the viscosity from the tomography model file instead of the viscosity "
           "law, in the kernel computation",
           "none", "none", "geoid_kernel_mode"},
          {"atmosphere",
           "Evolve the surface temperature with the atmosphere model of group atm_stuff after "
           "every step, and write its columns in the time series",
           "none", "none", ""},
      }};
}

}  // namespace orv::params
