// Keys of group timein (record timestep): time stepping, stopping, frame
// cadence, advection scheme, implicit conduction, density-jump stabilisation.
#include "base/unset.hpp"
#include "params/param_table.hpp"
#include "state/timestep.hpp"

namespace orv::params {

ParamGroup group_timein() {
  return {"timein",
          {
              key("nsteps", timestep.nsteps, 1),
              key("nwrite", timestep.nwrite, 1),
              key("alpha_adv", timestep.alpha_adv, 0.5),
              key("alpha_diff", timestep.alpha_diff, 1.0),
              key("iord", timestep.iord, 2),
              key("advection_scheme", timestep.advection_scheme, 15, "MPDATA"),
              key("stoptime", timestep.stoptime, 4, "hhmm"),
              key("dt_write", timestep.dt_write, unset_real),
              key("finish_at_time", timestep.finish_at_time, unset_real),
              key("tvd_limiter", timestep.tvd_limiter, 2.0),
              key("diffusion_implicit", timestep.diffusion_implicit, false),
              key("diffusion_beta", timestep.diffusion_beta, 1.0),
              key("diffusion_errmax", timestep.diffusion_errmax, 0.0001),
              key("diffusion_maxits", timestep.diffusion_maxits, 100),
              key("diffusion_alpha", timestep.diffusion_alpha, 0.6),
              key("diffusion_nrelax", timestep.diffusion_nrelax, 3),
              key("density_jump_stabilization", timestep.density_jump_stabilization, false),
              key("density_jump_theta", timestep.density_jump_theta, 1.0),
              key("density_jump_simplify", timestep.density_jump_simplify, true),
              key("pbstimerequested", timestep.pbstimerequested, 168.0),
          }};
}

}  // namespace orv::params
