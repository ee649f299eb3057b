// Run-wide record `bcs`: the keys of parameter group boundaries, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct bcs_t {
  std::string topt_mode;
  double topt_val = 0;
  std::string bott_mode;
  double bott_val = 0;
  double outt_val = 0;
  std::string topv_mode;
  std::string botv_mode;
  double x_patch = 0;
  double y_patch = 0;
  double r_patch = 0;
  double x_spread = 0;
  double v_spread = 0;
  int nx_plates = 0;
  int ny_plates = 0;
  std::string x_bc;
  std::string y_bc;
  double v_mantle = 0;
  bool air_layer = false;
  double air_thickness = 0;
  double air_threshold = 0;
  double virtual_bndry_distance = 0;
  bool zero_surface_mean_flow = false;
  double tsurf_eqm = 0;
  double topt_locked_subsolar = 0;
  double topt_locked_farside = 0;
  std::string vbc_file_stem;
  std::string plateid_file_stem;
  double vbc_file_interval_myr = 0;
  double vbc_file_start_myr = 0;
  double platerecon_time_origin = 0;
  double platerecon_time_init = 0;
  double platerecon_time_end = 0;
  double atmosphere_heatloss_factor = 0;
  bool free_surface_duretz = false;
  // derived
  double t_patch = 1;  // temperature of a boundary temperature patch
  bool x_periodic = false;  // x side letters "ww": x wraps around (read by the halo exchange)
  bool y_periodic = false;  // y side letters "ww": y wraps around
  // velocity conditions derived from topv_mode and botv_mode by check_bcs
  bool top_rigid = false;          // top has a prescribed tangential velocity
  bool top_permeable = false;      // open top
  bool moving_top = false;         // top moves at v_spread
  bool spreading_centre = false;   // spreading ridge at x_spread
  bool extension = false;          // top pulled apart
  bool convergent_margin = false;  // converging plates at x_spread
  bool plates_vosk = false;        // surface velocities from plate reconstructions
  bool plates_pannor = false;      // surface velocities from per-age text files
  bool forced_plates = false;      // grid of nx_plates x ny_plates plates
  bool bot_rigid = false;          // bottom has a prescribed tangential velocity
  bool bot_permeable = false;      // open bottom
  bool moving_mantle = false;      // bottom moves at v_mantle relative to the top
  // whole-grid map computed once at start-up with Earth-like continents on tracers
  FArray<double, 3> cid;  // (-1:nxtot, -1:nytot, 1:2) continent number per surface column, 0 = none
};

ORV_SETTINGS_RECORD(bcs_t, bcs);

}  // namespace orv
