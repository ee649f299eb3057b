// Run-wide record `grid`: the keys of parameter group geometry, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "state/settings_record.hpp"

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
  // Set by the geometry check.
  int nbtot = 1;             // blocks: 2 on the Yin-Yang shell, else 1
  bool xyplus1 = false;      // the plus-side wall faces of x and y are momentum unknowns (Yin-Yang)
  double domain_depth = 1;   // metres in dimensional runs, 1 otherwise
  double anti_squeeze_vrc_theta = 1, anti_squeeze_vrc_phi = 1, anti_squeeze_vrc_r = 0;
  double anti_squeeze_divvc_xtheta = 1.0 / 3, anti_squeeze_divvc_yphi = 1.0 / 3,
         anti_squeeze_divvc_zr = 1.0 / 3;
  // Set by the decomposition of the finest grid.
  int nctot = 0;                                 // total cells
  int nppnf = 0;                                 // cells per process
  int nppn2f = 0;                                // scalar-field values per process (ghosts included)
  int nvppnf = 0;                                // velocity-pressure values per process
  // Set by the global grid set-up.
  FArray<double, 1> domain_width{Range{1, 2}};  // length units (Cartesian) or radians
  double dx = 0, dy = 0;                        // global cell widths
  double r_surf = 0, r_mean = 0;
  bool variable_zspacing = false;
  FArray<double, 1> zg2, dzg2;     // (-2:2*nztot+1) levels flattened: 2k wall below cell k, 2k+1 its centre
  FArray<double, 2> zg, dzg;       // (0:1, -1:nztot) heights above the bottom wall, half spacings
  FArray<double, 2> zl, dzl;       // (0:1, -1:nzpn) this process's slice of zg, dzg
  FArray<double, 2> dareag;        // (-1:nxtot, -1:nytot) column areas of one block (Yin-Yang overlap weighted)
  FArray<double, 1> dvolxg;        // (-1:nztot) radial volume factor of each layer
  double garea = 0, gvolume = 0;   // totals over all blocks
  double theta0 = 0, phi0 = 0;     // colatitude of the x origin, longitude of the y origin (spherical)
  FArray<double, 1> sinthg2, cotg2;  // (-2:2*nxtot+1) spherical: sin and cot of colatitude at half-cell steps
  FArray<double, 2> sinthg, cotg;    // (0:1, -1:nxtot) the same at walls (0) and centres (1)
  double yy_areacorrection = 0;      // Yin-Yang: owned surface fraction (tracer set-up)
  geominfo gl;                       // grid record of the finest level
};

ORV_SETTINGS_RECORD(grid_t, grid);

}  // namespace orv
