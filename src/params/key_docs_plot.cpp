// What the keys of group plot mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_plot() {
  return {
      "The images drawn at each frame: which fields, on which slices, with "
      "which colour maps and scales, and in which file format.",
      {}};
}

}  // namespace orv::params
