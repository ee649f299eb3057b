// What the keys of group compin mean, for the parameter reference.
#include "params/key_docs.hpp"

namespace orv::params {

GroupDoc key_docs_compin() { return {"The initial composition fields and their buoyancy.", {}}; }

}  // namespace orv::params
