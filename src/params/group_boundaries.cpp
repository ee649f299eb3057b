// Keys of group boundaries (record bcs): temperature and velocity conditions
// of top, bottom and sides, air layer, imposed plates, surface temperature models.
#include "params/param_table.hpp"
#include "state/bcs.hpp"

namespace orv::params {

ParamGroup group_boundaries() {
  auto& bcs = writable(orv::bcs);
  return {"boundaries",
          {
              key("topt_mode", bcs.topt_mode, 16, "isothermal"),
              key("topt_val", bcs.topt_val, 300.0),
              key("bott_mode", bcs.bott_mode, 16, "iso"),
              key("bott_val", bcs.bott_val, 0.0),
              key("outt_val", bcs.outt_val, -1.0),
              key("topv_mode", bcs.topv_mode, 16, "free-slip"),
              key("botv_mode", bcs.botv_mode, 16, "free-slip"),
              key("x_patch", bcs.x_patch, 0.5),
              key("y_patch", bcs.y_patch, 0.5),
              key("r_patch", bcs.r_patch, 0.1),
              key("x_spread", bcs.x_spread, 0.0),
              key("v_spread", bcs.v_spread, 0.0),
              key("nx_plates", bcs.nx_plates, 2),
              key("ny_plates", bcs.ny_plates, 2),
              key("x_bc", bcs.x_bc, 2, "ww"),
              key("y_bc", bcs.y_bc, 2, "ww"),
              key("v_mantle", bcs.v_mantle, 0.0),
              key("air_layer", bcs.air_layer, false),
              key("air_thickness", bcs.air_thickness, 0.1),
              key("air_threshold", bcs.air_threshold, 0.8),
              key("virtual_bndry_distance", bcs.virtual_bndry_distance, -1.0),
              key("zero_surface_mean_flow", bcs.zero_surface_mean_flow, true),
              key("tsurf_eqm", bcs.tsurf_eqm, 300.0),
              key("topt_locked_subsolar", bcs.topt_locked_subsolar, 300.0),
              key("topt_locked_farside", bcs.topt_locked_farside, 200.0),
              key("vbc_file_stem", bcs.vbc_file_stem, 100, "vbc"),
              key("plateid_file_stem", bcs.plateid_file_stem, 100, "pid"),
              key("vbc_file_interval_myr", bcs.vbc_file_interval_myr, 1.0),
              key("vbc_file_start_myr", bcs.vbc_file_start_myr, -70.0),
              key("platerecon_time_origin", bcs.platerecon_time_origin, 0.0),
              key("platerecon_time_init", bcs.platerecon_time_init, 0.0),
              key("platerecon_time_end", bcs.platerecon_time_end, 0.0),
              key("atmosphere_heatloss_factor", bcs.atmosphere_heatloss_factor, 1.0),
              key("free_surface_duretz", bcs.free_surface_duretz, false),
          }};
}

}  // namespace orv::params
