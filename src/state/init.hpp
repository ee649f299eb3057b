// Run-wide record `init`: the keys of parameter group t_init, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct init_t {
  std::string imode_t;
  double amp_t = 0;
  double blthick = 0;
  double t0_init = 0;
  double z0_t = 0;
  double w0_t = 0;
  double dip = 0;
  double length = 0;
  double ocean_age = 0;
  double cont_thick = 0;
  bool perturbe = false;
  double perturbe_scale = 0;
  double perturbe_rad = 0;
  FArray<double, 1> perturbe_height{Range{1, 2}};
  FArray<double, 1> perturbe_xy{Range{1, 2}};
  // derived
  // the run continues from a written frame (set by the main program; `continue` is a C++ keyword)
  bool continue_run = false;
};

ORV_SETTINGS_RECORD(init_t, init);

}  // namespace orv
