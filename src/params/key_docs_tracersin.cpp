// What the keys of group tracersin mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_tracersin() {
  return {
      "Lagrangian tracers: how many, how they are placed and moved, what they "
      "carry, and the chemistry of trace elements and oxides.",
      {}};
}

}  // namespace orv::params
