// What the keys of group grainsize mean, in the order of its key table.
#include "params/key_docs.hpp"

namespace orv::params {

namespace {

// Serves both unit columns, for pure numbers and switches, and also fills the units of keys the
// model does not use.
constexpr const char* kNone = "none";
// Grain-size evolution refuses a non-dimensional run: its constants are SI.
constexpr const char* kDimOnly = "n/a (dimensional runs only)";
// Stands in the meaning column, together with "none" for both units and an empty needs text. In
// these rows the empty needs text does not mean that the key is always in effect. gsd_sigma spells
// out a longer version of its own, so a change of wording here has to be made there too.
constexpr const char* kUnused = "Read and echoed; not used by the model";
// Compound units such as "Pa µm" repeat the symbol in their own literals, because a constexpr
// pointer cannot be joined to a neighbouring literal as two literals can. A change of unit has to
// be made in those rows as well.
constexpr const char* kSize = "µm";
// For keys that only the two-phase model reads. gs_fi0 names track_grainsize alone instead,
// because the calibration uses it too.
constexpr const char* kTwo = "track_grainsize and gs_twophases";
// For the keys that only steer the calibration. The switch renormrheoparstoanticipategs does not
// use this text: its own row lists the further switches that the calibration depends on, so a
// reader has to follow both rows.
constexpr const char* kCalib = "track_grainsize and renormrheoparstoanticipategs";

}  // namespace

// The shared constants above keep repeated units and conditions identical from row to row. They
// point to string literals, so the returned table stays valid after the call. Rows that are in use
// give the dimensional-only text as their non-dimensional unit, while unused ones give "none" in
// both columns.
GroupDoc key_docs_grainsize() {
  // Worked values for the less obvious rows: grainsize_n_eta 3 and a grain size of 200 multiply
  // the diffusion-creep viscosity by (200/100)^3 = 8, and a size of 100 leaves it as it is. The
  // default moment factors come to about 3.6, 17.8 and 167 for gs_lambda2, gs_lambda3 and
  // gs_lambda4; another distribution width means setting each by hand. chium 3 gives diffusion
  // creep 3/4 of the strain rate and dislocation creep 1/4. With ftopgs 0.01 and fbotgs 0.0001,
  // the share halfway, at 2150 K, is their geometric mean, 0.001, so both must be positive.
  return {
      "Grain-size evolution on tracers (switch track_grainsize of group tracersin, which needs a dimensional "
      "run and tracers_temperature): grains grow by a thermally activated law and are reduced by a share of the "
      "work of dislocation creep and plasticity; the diffusion-creep viscosity follows the grain size. One "
      "phase, or two phases with the curvature of the interface between them. A calibration at start-up can "
      "rescale the creep laws so that the mantle keeps its reference viscosity profile once grain size evolves. "
      "Arrays of bounds (1:2) hold one value per phase. Grain sizes are in the unit the growth constants imply: "
      "micrometres with the default constants.",
      {
          {"graingrowth_k", kUnused, kNone, kNone, ""},
          {"graingrowth_p", kUnused, kNone, kNone, ""},
          {"graingrowth_e", kUnused, kNone, kNone, ""},
          {"grainreduction_c", kUnused, kNone, kNone, ""},
          {"grainsize0_eta", kUnused, kNone, kNone, ""},
          {"grainsize_n_eta",
           "Grain-size exponent of diffusion creep: its viscosity is multiplied by (grain size / 100)^grainsize_n_eta",
           kNone, kDimOnly, "track_grainsize"},
          {"gs_forcedpiezometric", kUnused, kNone, kNone, ""},
          {"gs_twophases", "Evolve two phases and the curvature of their interface instead of one grain size",
           kNone, kDimOnly, "track_grainsize"},
          {"gs_piezometermodel", kUnused, kNone, kNone, ""},
          {"gg_k0",
           "Rate constant of grain growth per phase; the calibration replaces that of phase 1 (see fastgrowth)",
           "µm^gg_p/s", kDimOnly, "track_grainsize"},
          {"gg_p", "Grain-growth exponent per phase; the calibration replaces that of phase 1", kNone, kDimOnly,
           "track_grainsize"},
          {"gg_e", "Activation energy of grain growth per phase; the calibration replaces that of phase 1", "J/mol",
           kDimOnly, "track_grainsize"},
          {"gs_initsize", "Grain size of new tracers per phase; also the starting size of the calibration", kSize,
           kDimOnly, "track_grainsize"},
          {"gs_gamma",
           "Interface-energy term of the grain damage per phase: the larger, the weaker the reduction (10^6 is "
           "1 J/m^2 with sizes in µm)",
           "Pa µm", kDimOnly, "track_grainsize"},
          {"curv_k0", "Rate constant of the growth of the interface curvature", "µm^curv_q/s", kDimOnly, kTwo},
          {"curv_e", "Activation energy of the growth of the interface curvature", "J/mol", kDimOnly, kTwo},
          {"curv_q", "Growth exponent of the interface curvature", kNone, kDimOnly, kTwo},
          {"curv_gamma", "Interface-energy term of the damage of the interface curvature", "Pa µm", kDimOnly, kTwo},
          {"curv_init", "Interface curvature of new tracers", kSize, kDimOnly, kTwo},
          {"gsd_sigma",
           "Read and echoed; not used by the model (gs_lambda2, gs_lambda3 and gs_lambda4 are not derived from it)",
           kNone, kNone, ""},
          {"gs_lambda2",
           "Second moment factor of the grain-size distribution (the default is exp(2 x 0.8^2))", kNone, kDimOnly,
           "track_grainsize"},
          {"gs_lambda3", "Third moment factor of the grain-size distribution (the default is exp(4.5 x 0.8^2))",
           kNone, kDimOnly, "track_grainsize"},
          {"gs_fg0", "Share of the deformation work that reduces grain size in the two-phase model", kNone, kDimOnly,
           kTwo},
          {"gs_fi0",
           "Share of the damage work withheld from the grains, which get 1 - gs_fi0 of it (two-phase model and "
           "calibration)",
           kNone, kDimOnly, "track_grainsize"},
          {"gs_lambda3mm", kUnused, kNone, kNone, ""},
          {"transition_depth_gs",
           "Depths of the four transitions at which a tracer's grain size is reset (in a mantle 2890 km deep); "
           "with perplex_properties also the depth bands of deta_p",
           "m", kDimOnly, "track_grainsize or perplex_properties"},
          {"gsafterphasetrans", "Grain size of a tracer that has just crossed one of those transitions", kSize,
           kDimOnly, "track_grainsize"},
          {"gs_lambda4", "Fourth moment factor of the grain-size distribution (the default is exp(8 x 0.8^2))",
           kNone, kDimOnly, kTwo},
          {"curvdownthrough660",
           "Interface curvature of a tracer that has crossed the third transition downwards", kSize, kDimOnly,
           kTwo},
          {"renormrheoparstoanticipategs",
           "Calibrate at start-up the reference viscosity, activation volumes and rheopref so that the viscosity "
           "profile allows for the grain size it will evolve",
           kNone, kDimOnly, "track_grainsize, phase_dep_eeta and deta_p_correct_jumps"},
          {"fastgrowth",
           "Growth law of phase 1 that the calibration sets: on gg_k0 24981300, gg_p 2, gg_e 200000; off "
           "3981100, 4.5, 414000",
           kNone, kDimOnly, kCalib},
          {"chium",
           "Calibration: share of the reference strain rate in the upper layers (above layer 2) taken by "
           "diffusion creep is chium/(1+chium), by dislocation creep 1/(1+chium)",
           kNone, kDimOnly, kCalib},
          {"chilm", "The same split for the two deepest layers of each phase system", kNone, kDimOnly, kCalib},
          {"ftopgs",
           "Share of the deformation work that reduces grain size at 300 K (single-phase model and calibration; "
           "log-linear in temperature towards fbotgs)",
           kNone, kDimOnly, "track_grainsize"},
          {"fbotgs", "That share at 4000 K", kNone, kDimOnly, "track_grainsize"},
      }};
}

}  // namespace orv::params
