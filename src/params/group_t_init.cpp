// Keys of group t_init (record init): options of the initial temperature field.
#include "params/param_table.hpp"
#include "state/init.hpp"

namespace orv::params {

ParamGroup group_t_init() {
  auto& init = writable(orv::init);
  return {"t_init",
          {
              key("imode_t", init.imode_t, 14, "cells"),
              key("amp_t", init.amp_t, 0.0),
              key("blthick", init.blthick, 0.1),
              key("t0_init", init.t0_init, 0.5),
              key("z0_t", init.z0_t, 0.5),
              key("w0_t", init.w0_t, 0.5),
              key("dip", init.dip, 0.0),
              key("length", init.length, 0.0),
              key("ocean_age", init.ocean_age, 60.0),
              key("cont_thick", init.cont_thick, 100000.0),
              key("perturbe", init.perturbe, false),
              key("perturbe_scale", init.perturbe_scale, 0.1),
              key("perturbe_rad", init.perturbe_rad, 0.2),
              key("perturbe_height", init.perturbe_height, {0.0, 0.1}),
              key("perturbe_xy", init.perturbe_xy, {0.5}),
          }};
}

}  // namespace orv::params
