// What the keys of group continents mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_continents() {
  return {
      "Continents, as rigid rafts or on tracers, with their belts and "
      "sutures, and the analysis of how temperature correlates with the "
      "continents.",
      {}};
}

}  // namespace orv::params
