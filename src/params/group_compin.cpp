// Parameter group compin: initial composition and compositional buoyancy.
#include "params/param_table.hpp"
#include "state/comppars.hpp"

namespace orv::params {

ParamGroup group_compin() {
  auto& r = writable(comppars);
  return {"compin",
          {key("imode_comp", r.imode_comp, 20, "layered"), key("zcomp", r.zcomp, 0.5), key("amp_comp", r.amp_comp, 0.0),
           key("ra_comp", r.ra_comp, {0.0}), key("lenardic_filter", r.lenardic_filter, false),
           key("outc_val", r.outc_val, -1.0), key("dzcomp", r.dzcomp, 0.1)}};
}

}  // namespace orv::params
