// What the keys of group viscosity mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_viscosity() {
  return {
      "The viscosity law and its parameters, its cut-offs, its dependence on "
      "composition and melt, plastic yielding, weak zones, radial viscosity "
      "profiles, the averaging at staggered points and the outer iteration of "
      "a flow-dependent viscosity.",
      {}};
}

}  // namespace orv::params
