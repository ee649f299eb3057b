// Run-wide record `iterpars`: the keys of parameter group iteration, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct iterpars_t {
  int maxits = 0;
  int minits = 0;
  double errmax = 0.0;
  double alpha_mom = 0.0;
  double alpha_cont = 0.0;
  bool redblack = false;
  bool extra_lid_relax = false;
  int nlid_relax = 0;
  double tlid = 0.0;
  bool extra_hiresid_relax = false;
  int nhi_relax = 0;
  bool normalize_res_by_eta = false;
  std::string relax_kernel;
  // derived
  bool store_stencil = false;   // operator stencils are stored
  bool inner_eta_iter = false;  // recompute viscosity before every cycle or sweep after the first
  bool outer_eta_iter = false;  // recompute viscosity after each converged solve and solve again
};

ORV_SETTINGS_RECORD(iterpars_t, iterpars);

}  // namespace orv
