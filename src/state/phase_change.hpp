// Run-wide record `phase_change`: the keys of parameter group phase, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct phase_change_t {
  int nphase_systems = 0;
  FArray<int, 1> nphase{Range{1, 8}};
  FArray<double, 2> tp0{Range{1, 4}, Range{1, 8}};
  FArray<double, 2> dp0{Range{1, 4}, Range{1, 8}};
  FArray<double, 2> clap{Range{1, 4}, Range{1, 8}};
  FArray<double, 2> drho_p{Range{1, 4}, Range{1, 8}};
  FArray<double, 2> w_p{Range{1, 4}, Range{1, 8}};
  FArray<std::string, 2> phase_mode{Range{1, 4}, Range{1, 8}};
  double ol_frac_ref = 0.0;
  double basalt_frac_ref = 0.0;
  bool effective_cp_alpha = false;
  bool scale_pcdepths = false;
  double g0_dimensional_pcdepths = 0.0;
  double d0_dimensional_pcdepths = 0.0;
  int sys_ol = 0;
  int sys_pxgt = 0;
  int sys_melt_ol = 0;
  int sys_melt_pxgt = 0;
  int sys_prim = 0;
  int sys_ccrust = 0;
  int sys_metal = 0;
  int sys_air = 0;
  // derived
  // Set by setup_phase.
  FArray<std::string, 1> sys_name{Range{1, 8}};    // name of each phase system, blank when unused
  FArray<double, 2> rho_p{Range{1, 4}, Range{1, 8}};  // mean reference density at each change (1 until the reference state)
  FArray<double, 2> pbuoy{Range{1, 4}, Range{1, 8}};  // buoyancy strength clap*drho_p (over drho_thermal non-dimensionally)
  FArray<int, 2> izph{Range{1, 4}, Range{1, 8}};      // local cell whose centre is closest to each change
  // Set by the reference-state builder: half-level of each change, 10000 when the change does not exist.
  FArray<int, 2> idph{Range{1, 4}, Range{1, 8}};
};

ORV_SETTINGS_RECORD(phase_change_t, phase_change);

}  // namespace orv
