// Parameter group iteration: relaxation of the Stokes equations.
#include "params/param_table.hpp"
#include "state/iterpars.hpp"

namespace orv::params {

ParamGroup group_iteration() {
  auto& r = writable(iterpars);
  return {
      "iteration",
      {key("maxits", r.maxits, 50), key("minits", r.minits, 1), key("errmax", r.errmax, 0.001),
       key("alpha_mom", r.alpha_mom, 0.7), key("alpha_cont", r.alpha_cont, 0.9), key("redblack", r.redblack, false),
       key("extra_lid_relax", r.extra_lid_relax, false), key("nlid_relax", r.nlid_relax, 1), key("tlid", r.tlid, 0.2),
       key("extra_hiresid_relax", r.extra_hiresid_relax, false), key("nhi_relax", r.nhi_relax, 1),
       key("normalize_res_by_eta", r.normalize_res_by_eta, false), key("relax_kernel", r.relax_kernel, 8, "classic")}};
}

}  // namespace orv::params
