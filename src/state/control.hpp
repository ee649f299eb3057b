// Run-wide record `control`: the keys of parameter group switches, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct control_t {
  bool verbose = false;
  bool quiet = false;
  bool try_continue = false;
  bool compressible = false;
  bool dens_strat = false;
  bool dens_actual = false;
  bool melting = false;
  bool composition = false;
  bool phase_changes = false;
  bool geoid_kernel_mode = false;
  bool tracers = false;
  bool cont_rafts = false;
  bool cont_tracers = false;
  bool clb_experiment = false;
  bool chem_bm1 = false;
  bool wqn_bm = false;
  bool io_tidal_heating = false;
  bool multig_solve = false;
  bool plates_analyse = false;
  bool dimensional_units = false;
  bool total_pressure = false;
  bool dens_read_darsel = false;
  bool visc_read_darsel = false;
  bool atmosphere = false;
  // derived
  bool me0 = false;         // this is process 0
  bool me_verbose = false;  // verbose output wanted and this is process 0
  // shape of the domain, set by the geometry check
  bool cartesian = false;
  bool cylindrical = false;
  bool spherical = false;
  bool yinyang = false;
  bool axisymmetric = false;
  bool twod_xz = false;  // 2-D run in the x-z plane
  bool twod_yz = false;  // 2-D run in the y-z plane
};

ORV_SETTINGS_RECORD(control_t, control);

// The console printer follows this record's `me0` and `quiet` (the
// storage's address is fixed, so every later write reaches the printer).
inline const bool control_console_followed =
    (console::follow(control.me0, control.quiet), true);

}  // namespace orv
