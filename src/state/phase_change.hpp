// Run-wide record `phase_change`: the keys of parameter group phase, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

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
};

inline phase_change_t phase_change;

}  // namespace orv
