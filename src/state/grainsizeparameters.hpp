// Run-wide record `grainsizeparameters`: the keys of parameter group grainsize, then the values its owner derives from
// them. Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

// Gives every scalar a start value of zero or false and every array its fixed bounds, so the
// record has its full shape before any settings reach it. Code that uses these numbers must run
// after that, since until then a zero cannot be told from a chosen zero.
struct grainsizeparameters_t {
  double graingrowth_k = 0.0;
  double graingrowth_p = 0.0;
  double graingrowth_e = 0.0;
  double grainreduction_c = 0.0;
  double grainsize0_eta = 0.0;
  double grainsize_n_eta = 0.0;
  bool gs_forcedpiezometric = false;
  bool gs_twophases = false;
  std::string gs_piezometermodel;
  // Bounds are inclusive and start at 1: this array and the four after it hold elements 1 and 2,
  // so index 0 is out of range.
  FArray<double, 1> gg_k0{Range{1, 2}};
  FArray<double, 1> gg_p{Range{1, 2}};
  FArray<double, 1> gg_e{Range{1, 2}};
  FArray<double, 1> gs_initsize{Range{1, 2}};
  FArray<double, 1> gs_gamma{Range{1, 2}};
  double curv_k0 = 0.0;
  double curv_e = 0.0;
  double curv_q = 0.0;
  double curv_gamma = 0.0;
  double curv_init = 0.0;
  double gsd_sigma = 0.0;
  double gs_lambda2 = 0.0;
  double gs_lambda3 = 0.0;
  double gs_fg0 = 0.0;
  double gs_fi0 = 0.0;
  double gs_lambda3mm = 0.0;
  // Indices run from 1 to 4 here; a loop bound of 2 taken from the arrays above would miss
  // elements 3 and 4.
  FArray<double, 1> transition_depth_gs{Range{1, 4}};
  double gsafterphasetrans = 0.0;
  double gs_lambda4 = 0.0;
  double curvdownthrough660 = 0.0;
  bool renormrheoparstoanticipategs = false;
  bool fastgrowth = false;
  double chium = 0.0;
  double chilm = 0.0;
  double ftopgs = 0.0;
  double fbotgs = 0.0;
  // derived
};

ORV_SETTINGS_RECORD(grainsizeparameters_t, grainsizeparameters);

}  // namespace orv
