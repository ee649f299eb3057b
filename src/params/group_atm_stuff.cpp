// Parameter group atm_stuff: the atmosphere model.
#include "params/param_table.hpp"
#include "state/atmospherestuff.hpp"

namespace orv::params {

ParamGroup group_atm_stuff() {
  // Bound by reference, so that the key below is tied to the shared record itself and not to a
  // local copy of it.
  auto& r = writable(atmospherestuff);
  // The four strings that close a key are its meaning, its unit in a dimensional run, its unit in
  // a non-dimensional run, and the condition under which it matters, here the switch atmosphere.
  // The default "simple" must be one of the model names in the help text.
  return {"atm_stuff",
          "The climate model that sets the surface temperature when switch atmosphere is on. The post-processor does "
          "not read this group.",
          {key("atm_model", r.atm_model, 15, "simple",
               {"Climate model: 'simple' (the star's luminosity and the atmosphere's greenhouse effect), 'constant' "
                "(350 K) or 'sophisticated' (keeps the surface temperature in hand)",
                "none", "none", "atmosphere"})}};
}

}  // namespace orv::params
