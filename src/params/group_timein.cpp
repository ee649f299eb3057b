// Keys of group timein (record timestep): time stepping, stopping, frame
// cadence, advection scheme, implicit conduction, density-jump stabilisation.
// The Courant factors and the frame interval scale the time step: a step
// that is zero, negative or not finite cannot advance the run.
#include "base/unset.hpp"
#include "params/param_table.hpp"
#include "state/timestep.hpp"

namespace orv::params {

// Ties the time-stepping input to the shared record timestep: one call returns the group's name,
// its explanatory text and the list of its keys. An entry joins a key name to the record field it
// fills and to a default, followed by four texts: the meaning, the unit in a dimensional run, the
// unit in a non-dimensional run, and the settings it depends on, empty when there are none. ranged
// adds a test and the words of its error message; nwrite, alpha_adv, alpha_diff, dt_write and
// pbstimerequested carry one. The group text explains how the stopping and frame keys combine, so
// it must change with those rules.
ParamGroup group_timein() {
  // The reference matters: the entries must bind to the record itself, because a local copy would
  // be gone when the function returns. The new name hides the global one from here on, so the
  // initialiser has to say orv::timestep; a plain timestep would mean the variable being declared.
  // In the entries below, the number before a text default matches the longest choice: 15 is the
  // length of 'semi-Lagrangian' and 4 that of 'hhmm', so a longer scheme name would not fit it.
  // With the default pbstimerequested of 168 hours, the run stops once 167.75 hours of processor
  // time are used.
  auto& timestep = writable(orv::timestep);
  return {
      "timein",
      "Time stepping: how many steps, when to stop, how often to write a frame, the Courant factors, the advection "
      "scheme, implicit conduction and the stabilisation of density jumps. The run stops at the first of: step nsteps, "
      "model time finish_at_time, the clock time stoptime, or pbstimerequested hours of processor time less 15 "
      "minutes. A frame is written when nwrite steps have passed since the last one, when model time has passed the "
      "last frame's time plus dt_write, and at the stop; with the defaults (nwrite 1, dt_write unset) every step "
      "writes a frame.",
      {
          key("nsteps", timestep.nsteps, 1, {"Number of the last time step", "none", "none", ""}),
          ranged(key("nwrite", timestep.nwrite, 1,
                     {"A frame is written when this many steps have passed since the last one (0 or 1: every step); "
                      "set it above nsteps to write frames by dt_write alone",
                      "none", "none", ""}),
                 not_negative, " must not be negative"),
          ranged(key("alpha_adv", timestep.alpha_adv, 0.5,
                     {"Fraction of the advective Courant limit taken as the time step; above 1 with tracers switches "
                      "on the tracers' distant-parallel advection",
                      "none", "none", ""}),
                 positive_finite, " must be positive and finite"),
          ranged(key("alpha_diff", timestep.alpha_diff, 1.0,
                     {"Fraction of the diffusive limit taken as the time step", "none", "none", ""}),
                 positive_finite, " must be positive and finite"),
          key("iord", timestep.iord, 2,
              {"Number of passes of the MPDATA advection scheme (its order)", "none", "none",
               "advection_scheme MPDATA"}),
          key("advection_scheme", timestep.advection_scheme, 15, "MPDATA",
              {"Advection scheme of temperature and grid fields: 'MPDATA', 'TVD', 'semi-Lagrangian' or 'donor cell'",
               "none", "none", ""}),
          key("stoptime", timestep.stoptime, 4, "hhmm",
              {"Clock time of day, as four digits hhmm, at which the run stops; 'hhmm' never", "none", "none", ""}),
          ranged(key("dt_write", timestep.dt_write, unset_real,
                     {"A frame is also written when model time passes the last frame's time plus this interval, and no "
                      "time step is longer; unset: frames by nwrite only",
                      "years", "diffusion times", ""}),
                 positive, " must be positive"),
          key("finish_at_time", timestep.finish_at_time, unset_real,
              {"The run stops when model time exceeds this; unset: no stop by model time", "years", "diffusion times",
               ""}),
          key("tvd_limiter", timestep.tvd_limiter, 2.0,
              {"Limiter of the TVD scheme: 0, from 1 (minmod) to 2 (superbee), or 3", "none", "none",
               "advection_scheme TVD"}),
          key("diffusion_implicit", timestep.diffusion_implicit, false,
              {"Solve conduction implicitly (by multigrid); off when diffusion_beta is 0", "none", "none", ""}),
          key("diffusion_beta", timestep.diffusion_beta, 1.0,
              {"Weight of the new time level in implicit conduction (0 explicit, 1 fully implicit)", "none", "none",
               "diffusion_implicit"}),
          key("diffusion_errmax", timestep.diffusion_errmax, 0.0001,
              {"Residual at which the implicit conduction solve stops", "none", "none", "diffusion_implicit"}),
          key("diffusion_maxits", timestep.diffusion_maxits, 100,
              {"Most iterations of the implicit conduction solve", "none", "none", "diffusion_implicit"}),
          key("diffusion_alpha", timestep.diffusion_alpha, 0.6,
              {"Relaxation factor of the implicit conduction solve", "none", "none", "diffusion_implicit"}),
          key("diffusion_nrelax", timestep.diffusion_nrelax, 3,
              {"Relaxation sweeps per level in the implicit conduction's multigrid cycle", "none", "none",
               "diffusion_implicit"}),
          key("density_jump_stabilization", timestep.density_jump_stabilization, false,
              {"Stabilise the flow against oscillations at density jumps (selects the 'stencila' relaxation kernel; "
               "box or spherical shapes)",
               "none", "none", ""}),
          key("density_jump_theta", timestep.density_jump_theta, 1.0,
              {"Weight of the stabilisation term", "none", "none", "density_jump_stabilization"}),
          key("density_jump_simplify", timestep.density_jump_simplify, true,
              {"Simplified form of the stabilisation term", "none", "none", "density_jump_stabilization"}),
          ranged(key("pbstimerequested", timestep.pbstimerequested, 168.0,
                     {"Processor time granted to the run: it stops when fewer than 15 minutes of it remain", "hours",
                      "hours", ""}),
                 not_negative, " hours must not be negative"),
      }};
}

}  // namespace orv::params
