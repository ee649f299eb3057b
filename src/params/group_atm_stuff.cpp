// Parameter group atm_stuff: the atmosphere model.
#include "params/param_table.hpp"
#include "state/atmospherestuff.hpp"

namespace orv::params {

ParamGroup group_atm_stuff() {
  auto& r = writable(atmospherestuff);
  return {"atm_stuff", {key("atm_model", r.atm_model, 15, "simple")}};
}

}  // namespace orv::params
