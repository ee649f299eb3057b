// What the keys of group grainsize mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_grainsize() {
  return {
      "Grain growth and reduction, the interface curvature, the grain-size "
      "distribution and the calibration of the viscosity for an evolving "
      "grain size.",
      {}};
}

}  // namespace orv::params
