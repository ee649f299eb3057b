// Parameter group multi: the multigrid hierarchy and its cycles.
#include "params/param_table.hpp"
#include "state/multig.hpp"

namespace orv::params {

// Builds the table of multigrid settings, joining each key to a member of the shared state multig
// with its default and help. One set of keys decides how many levels there are and how the coarse
// ones are spread over processes; the other decides the work done on a level and how corrections
// pass between levels. nrelax1, nrelax2 and alpha_multi are starting values that the solver
// changes as it runs, so the value read in need not be the one in force later.
ParamGroup group_multi() {
  // Bound by reference so that the entries refer to the shared multigrid settings; a copy would
  // end with this function.
  auto& r = writable(multig);
  // With nhmin 4 a level needs at least 2 x 4 = 8 points in a horizontal direction to be coarsened
  // further, so one with 8 points qualifies and one with 6 does not. more_coarse_its multiplies
  // the sweeps below the finest level: 3 become 12. The two preferred loads differ because
  // processes on one node can share finer pieces: 4096 points suit 64 processes at 64 points each,
  // but 4 at 1024 points each across nodes. maxcoarseits also limits the Poisson and conduction
  // cycles, so changing it reaches beyond the Stokes solve.
  return {
      "multi",
      "The multigrid hierarchy of the Stokes solver (how far the grid is coarsened and how the coarse levels are "
      "spread over the processes) and the shape of its cycles.",
      {key("maxcoarseits", r.maxcoarseits, 200,
           {"Most relaxation sweeps on the coarsest level (Stokes, Poisson and implicit conduction cycles)", "none",
            "none", "multig_solve"}),
       key("nrelax1", r.nrelax1, 3,
           {"Relaxation sweeps before restriction at the start; the solver adapts it", "none", "none", "multig_solve"}),
       key("nrelax2", r.nrelax2, 3,
           {"Relaxation sweeps after prolongation at the start; the solver adapts it", "none", "none", "multig_solve"}),
       key("nhmin", r.nhmin, 4,
           {"A level is coarsened further horizontally only while it keeps at least twice this many points in that "
            "direction",
            "none", "none", "multig_solve"}),
       key("nzmin", r.nzmin, 4, {"The same bound in the vertical direction", "none", "none", "multig_solve"}),
       key("nzpnmin", r.nzpnmin, 1, {"No effect; kept in the echo", "none", "none", ""}),
       key("alpha_multi", r.alpha_multi, 1.0,
           {"Weight of the coarse-level correction at the start; the solver halves it on divergence and raises it "
            "otherwise",
            "none", "none", "multig_solve"}),
       key("matrix_dep_pinterp", r.matrix_dep_pinterp, true,
           {"Viscosity-weighted interpolation of the pressure between levels", "none", "none", "multig_solve"}),
       key("matrix_dep_vinterp", r.matrix_dep_vinterp, false,
           {"Viscosity-weighted interpolation of the velocity when prolonging to a level on the same processes", "none",
            "none", "multig_solve"}),
       key("ncpus_per_node", r.ncpus_per_node, 8,
           {"Cores per node, for spreading the coarse levels over the processes", "none", "none", "multig_solve"}),
       key("nppcpu_opt_samenode", r.nppcpu_opt_samenode, 64,
           {"Preferred points per process on a coarse level whose processes share a node", "none", "none",
            "multig_solve"}),
       key("nppcpu_opt_xnode", r.nppcpu_opt_xnode, 1024,
           {"Preferred points per process on a coarse level spread over several nodes", "none", "none",
            "multig_solve"}),
       key("more_coarse_its", r.more_coarse_its, true,
           {"Four times as many sweeps on every level below the finest", "none", "none", "multig_solve"}),
       key("f_cycle", r.f_cycle, false,
           {"F-cycles instead of V-cycles (better for sharp viscosity jumps)", "none", "none", "multig_solve"}),
       key("direct_coarse_soln", r.direct_coarse_soln, false,
           {"Solve the coarsest level directly instead of by relaxation", "none", "none", "multig_solve"}),
       key("idle_duplicates", r.idle_duplicates, true,
           {"On coarse levels held in copies by several processes, only one copy works", "none", "none",
            "multig_solve"})}};
}

}  // namespace orv::params
