// Core evolution: the core-mantle-boundary temperature (the bottom wall
// temperature `bott_val` of the run's wall values) follows the
// heat that the mantle draws out of the core through the bottom wall.
//
// `initialize_core` runs once at start-up (after the initial temperature),
// `evolve_core_qmr` once per time step after the conduction step, both only
// with core_cooling. The step converts the model-unit flux, time and
// temperature to SI, advances the chosen core model ("simple", "nimmo",
// "buffett", "labrosse", the last two optionally with a stratified layer)
// and leaves the new CMB temperature in `bott_val` and the sensitivity of
// the CMB cooling rate to the flux in the core state's `dtdot_df_core` for
// the implicit conduction step. The core state is the run state's.
#pragma once

#include <string>

#include "material/core_state.hpp"

namespace orv {

// The core model named by core_model, matched on its leading characters.
enum class core_kind { simple, nimmo, buffett, labrosse };

// The model of a core_model keyword; anything else stops the run with
// "ERROR: unrecognised core_model".
core_kind core_model_kind(const std::string& core_model);

// Factors from model units to SI (all 1 in dimensional runs).
struct core_units {
  double flux_to_dimensional;  // W m^-2 per model flux unit
  double time_to_dimensional;  // s per model time unit
  double time_to_myrs;         // Myr per model time unit (1 Myr = 3.15e13 s)
};
core_units core_unit_factors();

// Factor from the CMB cooling rate in K/s to model temperature per model
// time: dtdot_df_core times it is the model-unit sensitivity that the
// implicit conduction couples to the bottom wall (1 in dimensional runs).
double core_rate_to_model();

// Start-up from the CMB temperature `bott_val`: nothing without
// core_cooling. Otherwise `r_ic` = 0, the entropy model is set up, a first
// `dtdot_df_core` comes from a trial step, `bott_previous` = `bott_val`,
// and with core_stratified the layer is checked, allocated and (on a fresh
// run, `continue_run` false) built; all in `core`.
void initialize_core(CoreState& core, double bott_val, bool continue_run);

// One core step over `dt` at the mean bottom flux `fbot` (model units,
// positive out of the core) and model time `total_time`; updates the CMB
// temperature `bott_val` (the bottom wall's in force) and, in `core`, `bott_previous`, `dtdot_df_core`, the
// inner-core radius `r_ic` (m), the dynamo figure `entprod` and the state
// of the chosen model.
void evolve_core_qmr(CoreState& core, double& bott_val, double fbot, double total_time, double dt);

// `dtdot_df_core` of `core` from one trial step at a flux of 1 W m^-2 from
// the CMB temperature `bott_val` and the inner-core radius of `core` (not
// changed).
void calc_dtdot_df_core(CoreState& core, double bott_val);

// The core line of one step: time (Myr), flux (W m^-2), CMB temperature (K),
// cooling rate (K/s), inner-core radius (m) and the dynamo figure (W/K for
// "simple" and "nimmo", W for "buffett" and "labrosse").
std::string core_evo_line(core_kind kind, double time, double fc, double tcmb, double dtcmdt, double r_ic,
                          double entprod);

}  // namespace orv
