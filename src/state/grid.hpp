// Run-wide record `grid`: the keys of parameter group geometry, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct grid_t {
  std::string shape;
  int nxtot = 0;
  int nytot = 0;
  int nztot = 0;
  FArray<double, 1> aspect_ratio{Range{1, 2}};
  std::string theta_position;
  std::string zspacing_mode;
  double dresl_topbot = 0;
  double d_dimensional = 0;
  double d_dim_top = 0;
  bool anti_squeeze = false;
  double dresl_air = 0;
  double dresl_surf = 0;
  double dresl_cmb = 0;
  double dresl_ppv = 0;
  double dresl_660 = 0;
  double dresl_400 = 0;
  double wresl_air = 0;
  double wresl_surf = 0;
  double wresl_cmb = 0;
  double wresl_ppv = 0;
  double wresl_660 = 0;
  double wresl_400 = 0;
  double r_cmb = 0;
  bool yy_minoverlap = false;
  // derived
};

inline grid_t grid;

}  // namespace orv
