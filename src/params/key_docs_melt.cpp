// What the keys of group melt mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_melt() {
  return {
      "Melting and freezing, eruption and intrusion, the transport of melt "
      "and the properties of magma.",
      {}};
}

}  // namespace orv::params
