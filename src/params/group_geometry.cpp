// Keys of group geometry (record grid): shape, cell counts, extent, depth and
// vertical spacing of the domain.
#include "params/param_table.hpp"
#include "state/grid.hpp"

namespace orv::params {

ParamGroup group_geometry() {
  auto& grid = writable(orv::grid);
  return {"geometry",
          {
              key("shape", grid.shape, 12, "cartesian"),
              key("nxtot", grid.nxtot, 32),
              key("nytot", grid.nytot, 32),
              key("nztot", grid.nztot, 32),
              key("aspect_ratio", grid.aspect_ratio, {1.0}),
              key("theta_position", grid.theta_position, 16, "default"),
              key("zspacing_mode", grid.zspacing_mode, 20, "constant"),
              key("dresl_topbot", grid.dresl_topbot, 1.0),
              key("d_dimensional", grid.d_dimensional, 2890000.0),
              key("d_dim_top", grid.d_dim_top, 0.0),
              key("anti_squeeze", grid.anti_squeeze, true),
              key("dresl_air", grid.dresl_air, 1.0),
              key("dresl_surf", grid.dresl_surf, 1.0),
              key("dresl_cmb", grid.dresl_cmb, 1.0),
              key("dresl_ppv", grid.dresl_ppv, 1.0),
              key("dresl_660", grid.dresl_660, 1.0),
              key("dresl_400", grid.dresl_400, 1.0),
              key("wresl_air", grid.wresl_air, 0.1),
              key("wresl_surf", grid.wresl_surf, 0.1),
              key("wresl_cmb", grid.wresl_cmb, 0.1),
              key("wresl_ppv", grid.wresl_ppv, 0.1),
              key("wresl_660", grid.wresl_660, 0.1),
              key("wresl_400", grid.wresl_400, 0.1),
              key("r_cmb", grid.r_cmb, 1.19),
              key("yy_minoverlap", grid.yy_minoverlap, true),
          }};
}

}  // namespace orv::params
