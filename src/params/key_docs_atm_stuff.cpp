// What the keys of group atm_stuff mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_atm_stuff() {
  return {
      "The climate model that sets the surface temperature when switch atmosphere is on. The post-processor does not "
      "read this group.",
      {
          {"atm_model",
           "Climate model: 'simple' (the star's luminosity and the atmosphere's greenhouse effect), 'constant' (350 K) "
           "or 'sophisticated' (keeps the surface temperature in hand)",
           "none", "none", "atmosphere"},
      }};
}

}  // namespace orv::params
