// Parameter group grainsize: grain growth and reduction, interface curvature,
// grain-size distribution and the viscosity calibration for grain-size evolution.
#include <algorithm>

#include "params/param_table.hpp"
#include "state/grainsizeparameters.hpp"

namespace orv::params {

namespace {

// Default grain size of new tracers, both phases. The default interface
// curvature is derived from it when the defaults are assigned.
constexpr double gs_initsize_default = 100.0;

}  // namespace

ParamGroup group_grainsize() {
  auto& r = writable(grainsizeparameters);
  return {"grainsize",
          {key("graingrowth_k", r.graingrowth_k, 1.0),
           key("graingrowth_p", r.graingrowth_p, 4.0),
           key("graingrowth_e", r.graingrowth_e, 300000.0),
           key("grainreduction_c", r.grainreduction_c, 1.0),
           key("grainsize0_eta", r.grainsize0_eta, 1.0),
           key("grainsize_n_eta", r.grainsize_n_eta, 3.0),
           key("gs_forcedpiezometric", r.gs_forcedpiezometric, false),
           key("gs_twophases", r.gs_twophases, false),
           key("gs_piezometermodel", r.gs_piezometermodel, 11, "homogeneous"),
           key("gg_k0", r.gg_k0, {24981300.0}),
           key("gg_p", r.gg_p, {2.0}),
           key("gg_e", r.gg_e, {200000.0}),
           key("gs_initsize", r.gs_initsize, {gs_initsize_default}),
           key("gs_gamma", r.gs_gamma, {1000000.0}),
           key("curv_k0", r.curv_k0, 74943.9),
           key("curv_e", r.curv_e, 200000.0),
           key("curv_q", r.curv_q, 1.5),
           key("curv_gamma", r.curv_gamma, 1000000.0),
           key("curv_init", r.curv_init, std::min(gs_initsize_default, 100.0)),
           key("gsd_sigma", r.gsd_sigma, 0.8),
           key("gs_lambda2", r.gs_lambda2, 3.5966397255692826),
           key("gs_lambda3", r.gs_lambda3, 17.81427317961221),
           key("gs_fg0", r.gs_fg0, 0.01),
           key("gs_fi0", r.gs_fi0, 0.0),
           key("gs_lambda3mm", r.gs_lambda3mm, 0.0),  // starts at zero: no built-in default
           key("transition_depth_gs", r.transition_depth_gs, {410000.0, 500000.0, 660000.0, 2740000.0}),
           key("gsafterphasetrans", r.gsafterphasetrans, 5.0),
           key("gs_lambda4", r.gs_lambda4, 167.33536962110423),
           key("curvdownthrough660", r.curvdownthrough660, 5.0),
           key("renormrheoparstoanticipategs", r.renormrheoparstoanticipategs, false),
           key("fastgrowth", r.fastgrowth, false),
           key("chium", r.chium, 1.0),
           key("chilm", r.chilm, 1.0),
           key("ftopgs", r.ftopgs, 0.00001),
           key("fbotgs", r.fbotgs, 0.00001)}};
}

}  // namespace orv::params
