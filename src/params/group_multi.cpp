// Parameter group multi: the multigrid hierarchy and its cycles.
#include "params/param_table.hpp"
#include "state/multig.hpp"

namespace orv::params {

ParamGroup group_multi() {
  auto& r = writable(multig);
  return {"multi",
          {key("maxcoarseits", r.maxcoarseits, 200), key("nrelax1", r.nrelax1, 3), key("nrelax2", r.nrelax2, 3),
           key("nhmin", r.nhmin, 4), key("nzmin", r.nzmin, 4), key("nzpnmin", r.nzpnmin, 1),
           key("alpha_multi", r.alpha_multi, 1.0), key("matrix_dep_pinterp", r.matrix_dep_pinterp, true),
           key("matrix_dep_vinterp", r.matrix_dep_vinterp, false), key("ncpus_per_node", r.ncpus_per_node, 8),
           key("nppcpu_opt_samenode", r.nppcpu_opt_samenode, 64), key("nppcpu_opt_xnode", r.nppcpu_opt_xnode, 1024),
           key("more_coarse_its", r.more_coarse_its, true), key("f_cycle", r.f_cycle, false),
           key("direct_coarse_soln", r.direct_coarse_soln, false), key("idle_duplicates", r.idle_duplicates, true)}};
}

}  // namespace orv::params
