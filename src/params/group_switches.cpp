// Keys of group switches: the run-wide on/off switches of record control.
#include "params/param_table.hpp"
#include "state/control.hpp"

namespace orv::params {

ParamGroup group_switches() {
  auto& control = writable(orv::control);
  return {"switches",
          {
              key("verbose", control.verbose, false),
              key("quiet", control.quiet, false),
              key("try_continue", control.try_continue, false),
              key("compressible", control.compressible, false),
              key("dens_strat", control.dens_strat, true),
              key("dens_actual", control.dens_actual, true),
              key("melting", control.melting, false),
              key("composition", control.composition, false),
              key("phase_changes", control.phase_changes, false),
              key("geoid_kernel_mode", control.geoid_kernel_mode, false),
              key("tracers", control.tracers, false),
              key("cont_rafts", control.cont_rafts, false),
              key("cont_tracers", control.cont_tracers, false),
              key("clb_experiment", control.clb_experiment, false),
              key("chem_bm1", control.chem_bm1, false),
              key("wqn_bm", control.wqn_bm, false),
              key("io_tidal_heating", control.io_tidal_heating, false),
              key("multig_solve", control.multig_solve, true),
              key("plates_analyse", control.plates_analyse, false),
              key("dimensional_units", control.dimensional_units, true),
              key("total_pressure", control.total_pressure, false),
              key("dens_read_darsel", control.dens_read_darsel, false),
              key("visc_read_darsel", control.visc_read_darsel, false),
              key("atmosphere", control.atmosphere, false),
          }};
}

}  // namespace orv::params
