// Run-wide record `timestep`: the keys of parameter group timein, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct timestep_t {
  int nsteps = 0;
  int nwrite = 0;
  double alpha_adv = 0;
  double alpha_diff = 0;
  int iord = 0;
  std::string advection_scheme;
  std::string stoptime;
  double dt_write = 0;
  double finish_at_time = 0;
  double tvd_limiter = 0;
  bool diffusion_implicit = false;
  double diffusion_beta = 0;
  double diffusion_errmax = 0;
  int diffusion_maxits = 0;
  double diffusion_alpha = 0;
  int diffusion_nrelax = 0;
  bool density_jump_stabilization = false;
  double density_jump_theta = 0;
  bool density_jump_simplify = false;
  double pbstimerequested = 0;
};

ORV_SETTINGS_RECORD(timestep_t, timestep);

}  // namespace orv
