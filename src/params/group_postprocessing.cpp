// Keys of group postprocessing (record postpro): read, stored and echoed only;
// no computation uses them.
#include "params/param_table.hpp"
#include "state/postpro.hpp"

namespace orv::params {

ParamGroup group_postprocessing() {
  auto& postpro = writable(orv::postpro);
  return {"postprocessing",
          {
              key("keep_freq", postpro.keep_freq, 1),
              key("keep_freq_tra", postpro.keep_freq_tra, 1),
              key("read_only", postpro.read_only, true),
              key("postpro_t", postpro.postpro_t, false),
              key("postpro_c", postpro.postpro_c, false),
              key("postpro_cont", postpro.postpro_cont, false),
              key("postpro_rheo", postpro.postpro_rheo, false),
              key("postpro_ph", postpro.postpro_ph, false),
              key("postpro_bs", postpro.postpro_bs, false),
              key("postpro_hz", postpro.postpro_hz, false),
              key("postpro_primordial", postpro.postpro_primordial, false),
              key("postpro_f", postpro.postpro_f, false),
              key("postpro_rho", postpro.postpro_rho, false),
              key("postpro_svel", postpro.postpro_svel, false),
              key("postpro_pvel", postpro.postpro_pvel, false),
              key("postpro_bvel", postpro.postpro_bvel, false),
              key("postpro_vp", postpro.postpro_vp, false),
              key("postpro_vd", postpro.postpro_vd, false),
              key("postpro_eta", postpro.postpro_eta, false),
              key("postpro_edot", postpro.postpro_edot, false),
              key("postpro_age", postpro.postpro_age, false),
              key("postpro_stress", postpro.postpro_stress, false),
              key("postpro_topo", postpro.postpro_topo, false),
              key("postpro_crust", postpro.postpro_crust, false),
              key("postpro_g", postpro.postpro_g, false),
              key("postpro_hpe", postpro.postpro_hpe, false),
              key("postpro_tra", postpro.postpro_tra, false),
              key("postpro_water", postpro.postpro_water, false),
              key("postpro_grainsize", postpro.postpro_grainsize, false),
              key("postpro_trapercell", postpro.postpro_trapercell, false),
              key("whilerunning", postpro.whilerunning, true),
          }};
}

}  // namespace orv::params
