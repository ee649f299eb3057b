// What the keys of group atm_stuff mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_atm_stuff() {
  return {
      "The atmosphere above the surface and the climate model that sets the "
      "surface temperature.",
      {}};
}

}  // namespace orv::params
