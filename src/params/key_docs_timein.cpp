// What the keys of group timein mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Documents how a run advances, stops and writes frames, returning a group paragraph and then a
// row per key with its meaning, its two units and its condition. The paragraph holds what no
// single row can show: the stop tests compete and the first one met ends the run, while the frame
// tests add up, so any one of them is enough to write a frame. The rows then go through step
// counts, Courant factors, advection, output and stop times, implicit conduction and density-jump
// stabilisation. Nothing is timed or checked here; the limits quoted are text and must match the
// code that applies them.
GroupDoc key_docs_timein() {
  // Several limits stand both in the paragraph and in a row, so edit them together. The 15-minute
  // reserve is one: pbstimerequested 24 stops the run once 23.75 hours are used. Frame intervals
  // count from the last frame written, not from fixed multiples: with nwrite 10 and a frame at
  // step 20 the next is due at step 30, but a dt_write frame at step 24 moves that to step 34. The
  // diffusion_ rows end in "diffusion_implicit" because they tune that solve; diffusion_beta also
  // acts back on it, since 0 turns the implicit solve off, while 0.5 weighs old and new time
  // levels equally.
  return {
      "Time stepping: how many steps, when to stop, how often to write a frame, the Courant factors, the "
      "advection scheme, implicit conduction and the stabilisation of density jumps. The run stops at "
      "the first of: step nsteps, model time finish_at_time, the clock time stoptime, or "
      "pbstimerequested hours of processor time less 15 minutes. A frame is written when nwrite steps "
      "have passed since the last one, when model time has passed the last frame's time plus dt_write, "
      "and at the stop; with the defaults (nwrite 1, dt_write unset) every step writes a frame.",
      {
          {"nsteps", "Number of the last time step", "none", "none", ""},
          {"nwrite",
           "A frame is written when this many steps have passed since the last one (0 or 1: "
           "every step); set it above nsteps to write frames by dt_write alone",
           "none", "none", ""},
          {"alpha_adv",
           "Fraction of the advective Courant limit taken as the time step; above 1 with "
           "tracers switches on the tracers' distant-parallel advection",
           "none", "none", ""},
          {"alpha_diff", "Fraction of the diffusive limit taken as the time step", "none", "none", ""},
          {"iord", "Number of passes of the MPDATA advection scheme (its order)", "none", "none",
           "advection_scheme MPDATA"},
          {"advection_scheme",
           "Advection scheme of temperature and grid fields: 'MPDATA', 'TVD', "
           "'semi-Lagrangian' or 'donor cell'",
           "none", "none", ""},
          {"stoptime", "Clock time of day, as four digits hhmm, at which the run stops; 'hhmm' never", "none", "none",
           ""},
          {"dt_write",
           "A frame is also written when model time passes the last frame's time plus this "
           "interval, and no time step is longer; unset: frames by nwrite only",
           "years", "diffusion times", ""},
          {"finish_at_time", "The run stops when model time exceeds this; unset: no stop by model time", "years",
           "diffusion times", ""},
          {"tvd_limiter", "Limiter of the TVD scheme: 0, from 1 (minmod) to 2 (superbee), or 3", "none", "none",
           "advection_scheme TVD"},
          {"diffusion_implicit", "Solve conduction implicitly (by multigrid); off when diffusion_beta is 0", "none",
           "none", ""},
          {"diffusion_beta",
           "Weight of the new time level in implicit conduction (0 explicit, 1 fully "
           "implicit)",
           "none", "none", "diffusion_implicit"},
          {"diffusion_errmax", "Residual at which the implicit conduction solve stops", "none", "none",
           "diffusion_implicit"},
          {"diffusion_maxits", "Most iterations of the implicit conduction solve", "none", "none",
           "diffusion_implicit"},
          {"diffusion_alpha", "Relaxation factor of the implicit conduction solve", "none", "none",
           "diffusion_implicit"},
          {"diffusion_nrelax", "Relaxation sweeps per level in the implicit conduction's multigrid cycle", "none",
           "none", "diffusion_implicit"},
          {"density_jump_stabilization",
           "Stabilise the flow against oscillations at density jumps (selects "
           "the 'stencila' relaxation kernel; box or spherical shapes)",
           "none", "none", ""},
          {"density_jump_theta", "Weight of the stabilisation term", "none", "none", "density_jump_stabilization"},
          {"density_jump_simplify", "Simplified form of the stabilisation term", "none", "none",
           "density_jump_stabilization"},
          {"pbstimerequested",
           "Processor time granted to the run: it stops when fewer than 15 minutes of "
           "it remain",
           "hours", "hours", ""},
      }};
}

}  // namespace orv::params
