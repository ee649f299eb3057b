// Parameter group iteration: relaxation of the Stokes equations.
#include "params/param_table.hpp"
#include "state/iterpars.hpp"

namespace orv::params {

// Builds the table of settings that steer the relaxation of the Stokes equations, each entry
// joining a key name to a member of the shared state iterpars with its default and help. The
// settings work in layers: maxits, minits and errmax bound the solve as a whole, the alpha factors
// and redblack shape a single sweep, and two optional passes add sweeps in the top part or on
// cells of high residual. Each optional pass has a switch and a count, and the count has no effect
// while its switch is off.
ParamGroup group_iteration() {
  // Taken by reference so that the entries refer to the shared iteration settings and not to a
  // copy local to this function.
  auto& r = writable(iterpars);
  // The two unit texts of an entry stand for dimensional and non-dimensional runs. tlid has the
  // same unit in both, so it is never in metres: 0.2 in a mantle 2890 km deep means the top 578
  // km. An empty last text means that no switch is needed, while minits counts just with
  // multig_solve. The kernel name also overrules other entries: 'direct' makes maxits 1 and turns
  // redblack off, whatever values were given for them.
  return {"iteration",
          "The relaxation of the Stokes equations: when a solve has converged, how many cycles it may take, how "
          "strongly each sweep corrects, extra sweeps where the residual stays high, and the relaxation kernel.",
          {key("maxits", r.maxits, 50,
               {"Most multigrid cycles (or single-grid sweeps) in one Stokes solve; 1 with the 'direct' kernel", "none",
                "none", ""}),
           key("minits", r.minits, 1, {"Fewest multigrid cycles in one Stokes solve", "none", "none", "multig_solve"}),
           key("errmax", r.errmax, 0.001,
               {"Relative residual at which a Stokes solve has converged (the residual over the scale of the buoyancy "
                "forcing)",
                "none", "none", ""}),
           key("alpha_mom", r.alpha_mom, 0.7, {"Relaxation factor of the momentum updates", "none", "none", ""}),
           key("alpha_cont", r.alpha_cont, 0.9,
               {"Relaxation factor of the continuity (pressure) updates", "none", "none", ""}),
           key("redblack", r.redblack, false,
               {"Relax the points in red-black order; off with the 'direct' kernel", "none", "none", ""}),
           key("extra_lid_relax", r.extra_lid_relax, false,
               {"Extra sweeps in the top part of the domain after each relaxation", "none", "none", ""}),
           key("nlid_relax", r.nlid_relax, 1,
               {"Number of extra sweeps in the top part", "none", "none", "extra_lid_relax"}),
           key("tlid", r.tlid, 0.2,
               {"Thickness of the top part that gets the extra sweeps", "fraction of the mantle depth",
                "fraction of the mantle depth", "extra_lid_relax"}),
           key("extra_hiresid_relax", r.extra_hiresid_relax, false,
               {"Relax the cells of high residual again after each relaxation", "none", "none", ""}),
           key("nhi_relax", r.nhi_relax, 1,
               {"Number of extra sweeps on cells of high residual", "none", "none", "extra_hiresid_relax"}),
           key("normalize_res_by_eta", r.normalize_res_by_eta, false,
               {"Divide the momentum residuals by the viscosity when they are measured", "none", "none", ""}),
           key("relax_kernel", r.relax_kernel, 8, "classic",
               {"Relaxation kernel: 'classic', 'xyz', 'xyzNO', 'cell', 'stencil', 'stencila', 'stencilc' (stored "
                "stencils) or 'direct' (dense direct solution); some settings replace it at start-up and say so",
                "none", "none", ""})}};
}

}  // namespace orv::params
