// What the keys of group multi mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Builds the reference text of one parameter group as a single value: a text on the group, then
// one entry for each key. An entry is five strings told apart by position alone: key, meaning,
// unit in a dimensional run, unit in a non-dimensional run, and the setting it depends on.
// Swapping two of them still compiles, and a lost comma joins two neighbouring literals into one
// field. These keys are counts, weights and switches, so both units read "none". The last field is
// "multig_solve" except for nzpnmin, where it stays empty because that key has no effect. It takes
// no input and keeps no state.
GroupDoc key_docs_multi() {
  return {
      "The multigrid hierarchy of the Stokes solver (how far the grid is coarsened and how the coarse "
      "levels are spread over the processes) and the shape of its cycles.",
      {
          {"maxcoarseits",
           "Most relaxation sweeps on the coarsest level (Stokes, Poisson and implicit "
           "conduction cycles)",
           "none", "none", "multig_solve"},
          {"nrelax1", "Relaxation sweeps before restriction at the start; the solver adapts it", "none", "none",
           "multig_solve"},
          {"nrelax2", "Relaxation sweeps after prolongation at the start; the solver adapts it", "none", "none",
           "multig_solve"},
          {"nhmin",
           "A level is coarsened further horizontally only while it keeps at least twice this many "
           "points in that direction",
           "none", "none", "multig_solve"},
          {"nzmin", "The same bound in the vertical direction", "none", "none", "multig_solve"},
          {"nzpnmin", "No effect; kept in the echo", "none", "none", ""},
          {"alpha_multi",
           "Weight of the coarse-level correction at the start; the solver halves it on "
           "divergence and raises it otherwise",
           "none", "none", "multig_solve"},
          {"matrix_dep_pinterp", "Viscosity-weighted interpolation of the pressure between levels", "none", "none",
           "multig_solve"},
          {"matrix_dep_vinterp",
           "Viscosity-weighted interpolation of the velocity when prolonging to a "
           "level on the same processes",
           "none", "none", "multig_solve"},
          {"ncpus_per_node", "Cores per node, for spreading the coarse levels over the processes", "none", "none",
           "multig_solve"},
          {"nppcpu_opt_samenode",
           "Preferred points per process on a coarse level whose processes share a "
           "node",
           "none", "none", "multig_solve"},
          {"nppcpu_opt_xnode", "Preferred points per process on a coarse level spread over several nodes", "none",
           "none", "multig_solve"},
          {"more_coarse_its", "Four times as many sweeps on every level below the finest", "none", "none",
           "multig_solve"},
          {"f_cycle", "F-cycles instead of V-cycles (better for sharp viscosity jumps)", "none", "none",
           "multig_solve"},
          {"direct_coarse_soln", "Solve the coarsest level directly instead of by relaxation", "none", "none",
           "multig_solve"},
          {"idle_duplicates", "On coarse levels held in copies by several processes, only one copy works", "none",
           "none", "multig_solve"},
      }};
}

}  // namespace orv::params
