// Keys of group postprocessing (record postpro): read, stored and echoed only;
// no computation uses them.
#include "params/param_table.hpp"
#include "state/postpro.hpp"

namespace orv::params {

// Ties the keys of group postprocessing to the fields of the shared record postpro, so that a
// parameter file naming them can be read and echoed in full. The function returns a description of
// the group: its name, its help text and a list of entries, each joining a key name to a field, a
// default and the texts shown to the user. The values themselves live in the record, not in the
// returned table. Name and field are given separately and nearly all fields are switches, so an
// entry for "postpro_rho" that pointed at postpro_eta would compile without complaint.
ParamGroup group_postprocessing() {
  // The orv:: is needed because the local reference has the same name as the record. In C++ a name
  // is in scope from its own declarator on, so an unqualified postpro on the right would mean the
  // reference being declared, whose type is not yet deduced, and would not compile. The ampersand
  // matters just as much: with a copy, the entries would be tied to a local object that ends with
  // this call, and the shared record that the echo is to show would never receive a value.
  auto& postpro = writable(orv::postpro);
  // No entry is wrapped in ranged: a value that enters no computation needs no limit. That changes
  // once a key is put to use. A test such as frame % keep_freq would divide by zero for 0, so a
  // limit that excludes 0 has to come first; the default 1 would keep every frame, as any number
  // modulo 1 is 0. Among the switches read_only and whilerunning default to true and the rest to
  // false. The help texts state that a key has no effect, so they and the group text must change
  // together with the first real use.
  return {
      "postprocessing",
      "Settings named for post-processing analyses. The run and the post-processor read them, keep them and write them "
      "back in the parameter echo; no computation uses them, so any value leaves every result unchanged.",
      {
          key("keep_freq", postpro.keep_freq, 1,
              {"No effect (named for: keep every n-th frame); kept in the echo", "none", "none", ""}),
          key("keep_freq_tra", postpro.keep_freq_tra, 1,
              {"No effect (named for: keep every n-th tracer file); kept in the echo", "none", "none", ""}),
          key("read_only", postpro.read_only, true,
              {"No effect (named for: only read the frames); kept in the echo", "none", "none", ""}),
          key("postpro_t", postpro.postpro_t, false,
              {"No effect (named for post-processing the temperature); kept in the echo", "none", "none", ""}),
          key("postpro_c", postpro.postpro_c, false,
              {"No effect (named for post-processing the composition); kept in the echo", "none", "none", ""}),
          key("postpro_cont", postpro.postpro_cont, false,
              {"No effect (named for post-processing the continents); kept in the echo", "none", "none", ""}),
          key("postpro_rheo", postpro.postpro_rheo, false,
              {"No effect (named for post-processing the rheology); kept in the echo", "none", "none", ""}),
          key("postpro_ph", postpro.postpro_ph, false,
              {"No effect (named for post-processing the phases); kept in the echo", "none", "none", ""}),
          key("postpro_bs", postpro.postpro_bs, false,
              {"No effect (named for post-processing the basalt); kept in the echo", "none", "none", ""}),
          key("postpro_hz", postpro.postpro_hz, false,
              {"No effect (named for post-processing the harzburgite); kept in the echo", "none", "none", ""}),
          key("postpro_primordial", postpro.postpro_primordial, false,
              {"No effect (named for post-processing the primordial material); kept in the echo", "none", "none", ""}),
          key("postpro_f", postpro.postpro_f, false,
              {"No effect (named for post-processing the melt fraction); kept in the echo", "none", "none", ""}),
          key("postpro_rho", postpro.postpro_rho, false,
              {"No effect (named for post-processing the density); kept in the echo", "none", "none", ""}),
          key("postpro_svel", postpro.postpro_svel, false,
              {"No effect (named for post-processing the shear-wave velocity); kept in the echo", "none", "none", ""}),
          key("postpro_pvel", postpro.postpro_pvel, false,
              {"No effect (named for post-processing the compressional-wave velocity); kept in the echo", "none",
               "none", ""}),
          key("postpro_bvel", postpro.postpro_bvel, false,
              {"No effect (named for post-processing the bulk-sound velocity); kept in the echo", "none", "none", ""}),
          key("postpro_vp", postpro.postpro_vp, false,
              {"No effect (named for post-processing the velocity and pressure); kept in the echo", "none", "none",
               ""}),
          key("postpro_vd", postpro.postpro_vd, false,
              {"No effect (named for post-processing the viscous dissipation); kept in the echo", "none", "none", ""}),
          key("postpro_eta", postpro.postpro_eta, false,
              {"No effect (named for post-processing the viscosity); kept in the echo", "none", "none", ""}),
          key("postpro_edot", postpro.postpro_edot, false,
              {"No effect (named for post-processing the strain rate); kept in the echo", "none", "none", ""}),
          key("postpro_age", postpro.postpro_age, false,
              {"No effect (named for post-processing the age); kept in the echo", "none", "none", ""}),
          key("postpro_stress", postpro.postpro_stress, false,
              {"No effect (named for post-processing the stress); kept in the echo", "none", "none", ""}),
          key("postpro_topo", postpro.postpro_topo, false,
              {"No effect (named for post-processing the topography); kept in the echo", "none", "none", ""}),
          key("postpro_crust", postpro.postpro_crust, false,
              {"No effect (named for post-processing the crust); kept in the echo", "none", "none", ""}),
          key("postpro_g", postpro.postpro_g, false,
              {"No effect (named for post-processing the geoid); kept in the echo", "none", "none", ""}),
          key("postpro_hpe", postpro.postpro_hpe, false,
              {"No effect (named for post-processing the heat-producing elements); kept in the echo", "none", "none",
               ""}),
          key("postpro_tra", postpro.postpro_tra, false,
              {"No effect (named for post-processing the tracers); kept in the echo", "none", "none", ""}),
          key("postpro_water", postpro.postpro_water, false,
              {"No effect (named for post-processing the water); kept in the echo", "none", "none", ""}),
          key("postpro_grainsize", postpro.postpro_grainsize, false,
              {"No effect (named for post-processing the grain size); kept in the echo", "none", "none", ""}),
          key("postpro_trapercell", postpro.postpro_trapercell, false,
              {"No effect (named for post-processing the tracers per cell); kept in the echo", "none", "none", ""}),
          key("whilerunning", postpro.whilerunning, true,
              {"No effect (named for: post-process while the run goes on); kept in the echo", "none", "none", ""}),
      }};
}

}  // namespace orv::params
