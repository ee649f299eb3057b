// Parameter group grainsize: grain growth and reduction, interface curvature,
// grain-size distribution and the viscosity calibration for grain-size evolution.
#include <algorithm>

#include "params/param_table.hpp"
#include "state/grainsizeparameters.hpp"

namespace orv::params {

namespace {

// Fills both unit slots of a key whose value is a pure number. The last slot, which says when a
// key takes effect, holds an empty string instead where there is no condition to name, so the two
// are not interchangeable in the tables below.
constexpr const char* kNone = "none";
// Grain-size evolution refuses a non-dimensional run: its constants are SI.
constexpr const char* kDimOnly = "n/a (dimensional runs only)";
// Shared description of keys that still have to be accepted and shown although no calculation
// depends on them. When one of them gains a use, it needs its own description, units and
// condition, as grainsize_n_eta has in the middle of the unused ones. gsd_sigma does not share
// this text because its entry also has to warn about the moment factors.
constexpr const char* kUnused = "Read and echoed; not used by the model";
// This is a label and converts nothing: the length unit really follows from the rate constants and
// interface energies. Moving to metres would mean changing gg_k0, curv_k0, gs_gamma and curv_gamma
// along with the sizes. For example, 1000000 Pa µm is 1000000 x 0.000001 = 1 Pa m, that is 1
// J/m^2.
constexpr const char* kSize = "µm";
// Condition text for keys that matter just to the two-phase model. A key that the calibration or
// the single-phase model reads as well must not use it, which is why gs_fi0 names track_grainsize
// alone while gs_fg0 uses this text.
constexpr const char* kTwo = "track_grainsize and gs_twophases";
// Condition text for the settings of the start-up calibration. The switch
// renormrheoparstoanticipategs itself cannot use it and lists what it requires instead.
constexpr const char* kCalib = "track_grainsize and renormrheoparstoanticipategs";

// Default grain size of new tracers, both phases. The default interface
// curvature is derived from it when the defaults are assigned.
constexpr double gs_initsize_default = 100.0;

}  // namespace

// Builds the table that ties each grain-size key to its member of the shared state
// grainsizeparameters, with a default, a description, a unit for dimensional and for
// non-dimensional runs, and the condition under which it matters. The function computes no
// physics; it supplies the name, help text and key list as one ParamGroup. Most constants have no
// meaning without a dimensional run, which the second unit slot says. Keys fall into those for one
// grain size, those for the interface between two phases and those for the calibration, and the
// condition texts keep these apart.
ParamGroup group_grainsize() {
  // The reference matters: the entries below have to refer to the members of the shared state.
  // With plain auto they would refer to a local copy that ends with this function.
  auto& r = writable(grainsizeparameters);
  // Several defaults depend on each other. The moment factors are literals worked out for a sigma
  // of 0.8, such as exp(2 x 0.64) = 3.5966, so changing gsd_sigma leaves them as they are.
  // curv_init takes the smaller of the built-in initial size and 100: a constant of 50 would give
  // 50, one of 200 still 100, and a gs_initsize set by the run has no part in it. The growth
  // defaults equal the fastgrowth law, yet fastgrowth is off by default, so switching on the
  // calibration alone moves phase 1 to 3981100, 4.5 and 414000.
  return {
      "grainsize",
      "Grain-size evolution on tracers (switch track_grainsize of group tracersin, which needs a dimensional run and "
      "tracers_temperature): grains grow by a thermally activated law and are reduced by a share of the work of "
      "dislocation creep and plasticity; the diffusion-creep viscosity follows the grain size. One phase, or two "
      "phases with the curvature of the interface between them. A calibration at start-up can rescale the creep laws "
      "so that the mantle keeps its reference viscosity profile once grain size evolves. Arrays of bounds (1:2) hold "
      "one value per phase. Grain sizes are in the unit the growth constants imply: micrometres with the default "
      "constants.",
      {key("graingrowth_k", r.graingrowth_k, 1.0, {kUnused, kNone, kNone, ""}),
       key("graingrowth_p", r.graingrowth_p, 4.0, {kUnused, kNone, kNone, ""}),
       key("graingrowth_e", r.graingrowth_e, 300000.0, {kUnused, kNone, kNone, ""}),
       key("grainreduction_c", r.grainreduction_c, 1.0, {kUnused, kNone, kNone, ""}),
       key("grainsize0_eta", r.grainsize0_eta, 1.0, {kUnused, kNone, kNone, ""}),
       key("grainsize_n_eta", r.grainsize_n_eta, 3.0,
           {"Grain-size exponent of diffusion creep: its viscosity is multiplied by (grain size / 100)^grainsize_n_eta",
            kNone, kDimOnly, "track_grainsize"}),
       key("gs_forcedpiezometric", r.gs_forcedpiezometric, false, {kUnused, kNone, kNone, ""}),
       key("gs_twophases", r.gs_twophases, false,
           {"Evolve two phases and the curvature of their interface instead of one grain size", kNone, kDimOnly,
            "track_grainsize"}),
       key("gs_piezometermodel", r.gs_piezometermodel, 11, "homogeneous", {kUnused, kNone, kNone, ""}),
       key("gg_k0", r.gg_k0, {24981300.0},
           {"Rate constant of grain growth per phase; the calibration replaces that of phase 1 (see fastgrowth)",
            "µm^gg_p/s", kDimOnly, "track_grainsize"}),
       key("gg_p", r.gg_p, {2.0},
           {"Grain-growth exponent per phase; the calibration replaces that of phase 1", kNone, kDimOnly,
            "track_grainsize"}),
       key("gg_e", r.gg_e, {200000.0},
           {"Activation energy of grain growth per phase; the calibration replaces that of phase 1", "J/mol", kDimOnly,
            "track_grainsize"}),
       key("gs_initsize", r.gs_initsize, {gs_initsize_default},
           {"Grain size of new tracers per phase; also the starting size of the calibration", kSize, kDimOnly,
            "track_grainsize"}),
       key("gs_gamma", r.gs_gamma, {1000000.0},
           {"Interface-energy term of the grain damage per phase: the larger, the weaker the reduction (10^6 is 1 "
            "J/m^2 with sizes in µm)",
            "Pa µm", kDimOnly, "track_grainsize"}),
       key("curv_k0", r.curv_k0, 74943.9,
           {"Rate constant of the growth of the interface curvature", "µm^curv_q/s", kDimOnly, kTwo}),
       key("curv_e", r.curv_e, 200000.0,
           {"Activation energy of the growth of the interface curvature", "J/mol", kDimOnly, kTwo}),
       key("curv_q", r.curv_q, 1.5, {"Growth exponent of the interface curvature", kNone, kDimOnly, kTwo}),
       key("curv_gamma", r.curv_gamma, 1000000.0,
           {"Interface-energy term of the damage of the interface curvature", "Pa µm", kDimOnly, kTwo}),
       key("curv_init", r.curv_init, std::min(gs_initsize_default, 100.0),
           {"Interface curvature of new tracers", kSize, kDimOnly, kTwo}),
       key("gsd_sigma", r.gsd_sigma, 0.8,
           {"Read and echoed; not used by the model (gs_lambda2, gs_lambda3 and gs_lambda4 are not derived from it)",
            kNone, kNone, ""}),
       key("gs_lambda2", r.gs_lambda2, 3.5966397255692826,
           {"Second moment factor of the grain-size distribution (the default is exp(2 x 0.8^2))", kNone, kDimOnly,
            "track_grainsize"}),
       key("gs_lambda3", r.gs_lambda3, 17.81427317961221,
           {"Third moment factor of the grain-size distribution (the default is exp(4.5 x 0.8^2))", kNone, kDimOnly,
            "track_grainsize"}),
       key("gs_fg0", r.gs_fg0, 0.01,
           {"Share of the deformation work that reduces grain size in the two-phase model", kNone, kDimOnly, kTwo}),
       key("gs_fi0", r.gs_fi0, 0.0,
           {"Share of the damage work withheld from the grains, which get 1 - gs_fi0 of it (two-phase model and "
            "calibration)",
            kNone, kDimOnly, "track_grainsize"}),
       key("gs_lambda3mm", r.gs_lambda3mm, 0.0, {kUnused, kNone, kNone, ""}),  // starts at zero: no built-in default
       key("transition_depth_gs", r.transition_depth_gs, {410000.0, 500000.0, 660000.0, 2740000.0},
           {"Depths of the four transitions at which a tracer's grain size is reset (in a mantle 2890 km deep); with "
            "perplex_properties also the depth bands of deta_p",
            "m", kDimOnly, "track_grainsize or perplex_properties"}),
       key("gsafterphasetrans", r.gsafterphasetrans, 5.0,
           {"Grain size of a tracer that has just crossed one of those transitions", kSize, kDimOnly,
            "track_grainsize"}),
       key("gs_lambda4", r.gs_lambda4, 167.33536962110423,
           {"Fourth moment factor of the grain-size distribution (the default is exp(8 x 0.8^2))", kNone, kDimOnly,
            kTwo}),
       key("curvdownthrough660", r.curvdownthrough660, 5.0,
           {"Interface curvature of a tracer that has crossed the third transition downwards", kSize, kDimOnly, kTwo}),
       key("renormrheoparstoanticipategs", r.renormrheoparstoanticipategs, false,
           {"Calibrate at start-up the reference viscosity, activation volumes and rheopref so that the viscosity "
            "profile allows for the grain size it will evolve",
            kNone, kDimOnly, "track_grainsize, phase_dep_eeta and deta_p_correct_jumps"}),
       key("fastgrowth", r.fastgrowth, false,
           {"Growth law of phase 1 that the calibration sets: on gg_k0 24981300, gg_p 2, gg_e 200000; off 3981100, "
            "4.5, 414000",
            kNone, kDimOnly, kCalib}),
       key("chium", r.chium, 1.0,
           {"Calibration: share of the reference strain rate in the upper layers (above layer 2) taken by diffusion "
            "creep is chium/(1+chium), by dislocation creep 1/(1+chium)",
            kNone, kDimOnly, kCalib}),
       key("chilm", r.chilm, 1.0,
           {"The same split for the two deepest layers of each phase system", kNone, kDimOnly, kCalib}),
       key("ftopgs", r.ftopgs, 0.00001,
           {"Share of the deformation work that reduces grain size at 300 K (single-phase model and calibration; "
            "log-linear in temperature towards fbotgs)",
            kNone, kDimOnly, "track_grainsize"}),
       key("fbotgs", r.fbotgs, 0.00001, {"That share at 4000 K", kNone, kDimOnly, "track_grainsize"})}};
}

}  // namespace orv::params
