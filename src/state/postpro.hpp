// Run-wide record `postpro`: the keys of parameter group postprocessing, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct postpro_t {
  int keep_freq = 0;
  int keep_freq_tra = 0;
  bool read_only = false;
  bool postpro_t = false;
  bool postpro_c = false;
  bool postpro_cont = false;
  bool postpro_rheo = false;
  bool postpro_ph = false;
  bool postpro_bs = false;
  bool postpro_hz = false;
  bool postpro_primordial = false;
  bool postpro_f = false;
  bool postpro_rho = false;
  bool postpro_svel = false;
  bool postpro_pvel = false;
  bool postpro_bvel = false;
  bool postpro_vp = false;
  bool postpro_vd = false;
  bool postpro_eta = false;
  bool postpro_edot = false;
  bool postpro_age = false;
  bool postpro_stress = false;
  bool postpro_topo = false;
  bool postpro_crust = false;
  bool postpro_g = false;
  bool postpro_hpe = false;
  bool postpro_tra = false;
  bool postpro_water = false;
  bool postpro_grainsize = false;
  bool postpro_trapercell = false;
  bool whilerunning = false;
  // derived
};

ORV_SETTINGS_RECORD(postpro_t, postpro);

}  // namespace orv
