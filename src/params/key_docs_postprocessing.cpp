// What the keys of group postprocessing mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

// Documents keys that are read and echoed but drive no computation, so that a reader who meets one
// in a parameter file or an echo still finds it explained. Each entry says "No effect" first and
// gives only what the key is named for, which keeps the name from being taken as a promise. Both
// units are "none" and the last field is empty throughout, as no setting would make a key take
// effect. The group text says that any value leaves the results unchanged. If a computation starts
// to use one of these keys, that sentence and the key's own entry must change together.
GroupDoc key_docs_postprocessing() {
  return {
      "Settings named for post-processing analyses. The run and the post-processor read them, keep them "
      "and write them back in the parameter echo; no computation uses them, so any value leaves every "
      "result unchanged.",
      {
          {"keep_freq", "No effect (named for: keep every n-th frame); kept in the echo", "none", "none", ""},
          {"keep_freq_tra", "No effect (named for: keep every n-th tracer file); kept in the echo", "none", "none", ""},
          {"read_only", "No effect (named for: only read the frames); kept in the echo", "none", "none", ""},
          {"postpro_t", "No effect (named for post-processing the temperature); kept in the echo", "none", "none", ""},
          {"postpro_c", "No effect (named for post-processing the composition); kept in the echo", "none", "none", ""},
          {"postpro_cont", "No effect (named for post-processing the continents); kept in the echo", "none", "none",
           ""},
          {"postpro_rheo", "No effect (named for post-processing the rheology); kept in the echo", "none", "none", ""},
          {"postpro_ph", "No effect (named for post-processing the phases); kept in the echo", "none", "none", ""},
          {"postpro_bs", "No effect (named for post-processing the basalt); kept in the echo", "none", "none", ""},
          {"postpro_hz", "No effect (named for post-processing the harzburgite); kept in the echo", "none", "none", ""},
          {"postpro_primordial", "No effect (named for post-processing the primordial material); kept in the echo",
           "none", "none", ""},
          {"postpro_f", "No effect (named for post-processing the melt fraction); kept in the echo", "none", "none",
           ""},
          {"postpro_rho", "No effect (named for post-processing the density); kept in the echo", "none", "none", ""},
          {"postpro_svel", "No effect (named for post-processing the shear-wave velocity); kept in the echo", "none",
           "none", ""},
          {"postpro_pvel", "No effect (named for post-processing the compressional-wave velocity); kept in the echo",
           "none", "none", ""},
          {"postpro_bvel", "No effect (named for post-processing the bulk-sound velocity); kept in the echo", "none",
           "none", ""},
          {"postpro_vp", "No effect (named for post-processing the velocity and pressure); kept in the echo", "none",
           "none", ""},
          {"postpro_vd", "No effect (named for post-processing the viscous dissipation); kept in the echo", "none",
           "none", ""},
          {"postpro_eta", "No effect (named for post-processing the viscosity); kept in the echo", "none", "none", ""},
          {"postpro_edot", "No effect (named for post-processing the strain rate); kept in the echo", "none", "none",
           ""},
          {"postpro_age", "No effect (named for post-processing the age); kept in the echo", "none", "none", ""},
          {"postpro_stress", "No effect (named for post-processing the stress); kept in the echo", "none", "none", ""},
          {"postpro_topo", "No effect (named for post-processing the topography); kept in the echo", "none", "none",
           ""},
          {"postpro_crust", "No effect (named for post-processing the crust); kept in the echo", "none", "none", ""},
          {"postpro_g", "No effect (named for post-processing the geoid); kept in the echo", "none", "none", ""},
          {"postpro_hpe", "No effect (named for post-processing the heat-producing elements); kept in the echo", "none",
           "none", ""},
          {"postpro_tra", "No effect (named for post-processing the tracers); kept in the echo", "none", "none", ""},
          {"postpro_water", "No effect (named for post-processing the water); kept in the echo", "none", "none", ""},
          {"postpro_grainsize", "No effect (named for post-processing the grain size); kept in the echo", "none",
           "none", ""},
          {"postpro_trapercell", "No effect (named for post-processing the tracers per cell); kept in the echo", "none",
           "none", ""},
          {"whilerunning", "No effect (named for: post-process while the run goes on); kept in the echo", "none",
           "none", ""},
      }};
}

}  // namespace orv::params
