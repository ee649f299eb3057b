// Keys of group timein (record timestep): time stepping, stopping, frame
// cadence, advection scheme, implicit conduction, density-jump stabilisation.
// The Courant factors and the frame interval scale the time step: a step
// that is zero, negative or not finite cannot advance the run.
#include "base/unset.hpp"
#include "params/param_table.hpp"
#include "state/timestep.hpp"

namespace orv::params {

ParamGroup group_timein() {
  auto& timestep = writable(orv::timestep);
  return {"timein",
          {
              key("nsteps", timestep.nsteps, 1),
              ranged(key("nwrite", timestep.nwrite, 1), not_negative, " must not be negative"),
              ranged(key("alpha_adv", timestep.alpha_adv, 0.5), positive_finite, " must be positive and finite"),
              ranged(key("alpha_diff", timestep.alpha_diff, 1.0), positive_finite, " must be positive and finite"),
              key("iord", timestep.iord, 2),
              key("advection_scheme", timestep.advection_scheme, 15, "MPDATA"),
              key("stoptime", timestep.stoptime, 4, "hhmm"),
              ranged(key("dt_write", timestep.dt_write, unset_real), positive, " must be positive"),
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
              ranged(key("pbstimerequested", timestep.pbstimerequested, 168.0), not_negative,
                     " hours must not be negative"),
          }};
}

}  // namespace orv::params
