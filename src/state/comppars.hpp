// Run-wide record `comppars`: the keys of parameter group compin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct comppars_t {
  std::string imode_comp;
  double zcomp = 0.0;
  double amp_comp = 0.0;
  FArray<double, 1> ra_comp{Range{1, 25}};
  bool lenardic_filter = false;
  double outc_val = 0.0;
  double dzcomp = 0.0;
  // derived
  int ncompfields = 0;  // number of composition fields (at most 25)
  int ncompfieldsbulk = 0;  // bulk fractions among them: every field up to and including the air field
  int ncompfieldsrock = 0;    // rock fields, up to and including the primordial field
  int ncompfieldsnonair = 0;  // rock fields and the metal field
  int ncompfieldsnonx = 0;    // fields from c_xx1 to c_xxn
  int c_te1 = 0, c_ten = 0;   // first and last trace-element field (c_ten = c_te1 - 1 when none)
  int c_xx1 = 0, c_xxn = 0;   // fields beyond the bulk fractions (oxides from FeO on, trace elements, grain size)
  double basalt_mean = 0;  // mass-weighted mean of the first composition field
  double prim_mean = 0;    // mass-weighted mean of the primordial field
  double ccrust_mean = 0;  // mean continental-crust fraction
  // Composition-field registry: field number of each quantity, -1 when absent.
  int c_sio2 = -1;
  int c_mgo = -1;
  int c_feo = -1;
  int c_xo = -1;
  int c_basalt = -1;
  int c_harz = -1;
  int c_ccrust = -1;
  int c_archean = -1;
  int c_proterozoic = -1;
  int c_phanerozoic = -1;
  int c_air = -1;
  int c_prim = -1;
  int c_metal = -1;
  int c_gs = -1;
  int c_gs2 = -1;
  int c_gsicurv = -1;
  int c_hpe = -1;
  int c_h2o = -1;
  int c_co2 = -1;
  int c_n2 = -1;
  int c_k40 = -1;
  int c_ar40 = -1;
  int c_ar36 = -1;
  int c_sm147 = -1;
  int c_nd143 = -1;
  int c_nd144 = -1;
  int c_u238 = -1;
  int c_u235 = -1;
  int c_th232 = -1;
  int c_pb208 = -1;
  int c_pb207 = -1;
  int c_pb206 = -1;
  int c_pb204 = -1;
  int c_he4 = -1;
  int c_he3 = -1;
};

ORV_SETTINGS_RECORD(comppars_t, comppars);

}  // namespace orv
