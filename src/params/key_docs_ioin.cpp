// What the keys of group ioin mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_ioin() {
  return {
      "What the run writes and where: the output stem, which fields go into a "
      "frame, spectra and diagnostics; and which earlier run or file supplies "
      "the initial fields of a continued run.",
      {}};
}

}  // namespace orv::params
