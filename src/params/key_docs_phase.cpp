// What the keys of group phase mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_phase() {
  return {
      "Solid-solid phase changes: up to 8 phase systems with up to 4 "
      "transitions each, their depths, temperatures, Clapeyron slopes and "
      "density jumps.",
      {}};
}

}  // namespace orv::params
