// What the keys of group iteration mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// The extra sweeps come in pairs of rows: a switch with an empty needs text, and the count or
// thickness that takes effect only when that switch is on. Renaming a switch means changing the
// needs text of its partners too.
GroupDoc key_docs_iteration() {
  // The 'direct' kernel overrides two other rows, setting maxits to 1 and redblack off, so those
  // texts and that of relax_kernel must agree. tlid is a fraction of the mantle depth even in a
  // dimensional run: 0.1 in a mantle 2890 km deep means the top 289 km, and a value in metres
  // would be wrong. errmax is relative to the buoyancy forcing, so the same value allows a larger
  // absolute residual when the forcing is stronger.
  return {
      "The relaxation of the Stokes equations: when a solve has converged, how many cycles it may take, "
      "how strongly each sweep corrects, extra sweeps where the residual stays high, and the relaxation "
      "kernel.",
      {
          {"maxits",
           "Most multigrid cycles (or single-grid sweeps) in one Stokes solve; 1 with the 'direct' "
           "kernel",
           "none", "none", ""},
          {"minits", "Fewest multigrid cycles in one Stokes solve", "none", "none", "multig_solve"},
          {"errmax",
           "Relative residual at which a Stokes solve has converged (the residual over the scale "
           "of the buoyancy forcing)",
           "none", "none", ""},
          {"alpha_mom", "Relaxation factor of the momentum updates", "none", "none", ""},
          {"alpha_cont", "Relaxation factor of the continuity (pressure) updates", "none", "none", ""},
          {"redblack", "Relax the points in red-black order; off with the 'direct' kernel", "none", "none", ""},
          {"extra_lid_relax", "Extra sweeps in the top part of the domain after each relaxation", "none", "none", ""},
          {"nlid_relax", "Number of extra sweeps in the top part", "none", "none", "extra_lid_relax"},
          {"tlid", "Thickness of the top part that gets the extra sweeps", "fraction of the mantle depth",
           "fraction of the mantle depth", "extra_lid_relax"},
          {"extra_hiresid_relax", "Relax the cells of high residual again after each relaxation", "none", "none", ""},
          {"nhi_relax", "Number of extra sweeps on cells of high residual", "none", "none", "extra_hiresid_relax"},
          {"normalize_res_by_eta", "Divide the momentum residuals by the viscosity when they are measured", "none",
           "none", ""},
          {"relax_kernel",
           "Relaxation kernel: 'classic', 'xyz', 'xyzNO', 'cell', 'stencil', 'stencila', "
           "'stencilc' (stored stencils) or 'direct' (dense direct solution); some "
           "settings replace it at start-up and say so",
           "none", "none", ""},
      }};
}

}  // namespace orv::params
