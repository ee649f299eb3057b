// Stably stratified layer at the top of the core: an oxygen-enriched layer of
// thickness s_core below the CMB, whose CMB oxygen content follows chemical
// equilibrium with the mantle and which diffuses (and barodiffuses) into
// the layer. The layer thickens chemically by that flux and, over the
// Labrosse-type core, thermally while the CMB flux stays below the
// adiabatic flux. Below the layer the core evolves as the plain models with
// the layer's base radius rs = rc - s_core in place of the core radius.
// The layer state (s_core, c_core, tc_core, ts_core) lives in the core
// state, which each routine takes first.
#pragma once

#include "material/core_state.hpp"

namespace orv {

// Fresh-run layer: the centre temperature from the CMB temperature
// `bott_val`, and the oxygen profile relaxed from 0.05 towards 0.15 at the CMB.
void initialize_core_stratification(CoreState& core, double bott_val);

// Equilibrium oxygen mass fraction of the core at the CMB, at temperature t
// (K) and 1350000 bar.
double core_oxygen_partition(double t);

// The Labrosse-type core below the layer over one sub-step `dt`.
void thermal_evolution_labrosse(CoreState& core, double qcmb, double qad_s, double& ric, double& dricdt, double& dtcdt,
                                int& i_onset, double dt, double& phi_m);

// The Buffett-type core below the layer over one sub-step `dt`; `cm` is the
// oxygen fraction of the mixed core below the layer.
void thermal_evolution_buffett(CoreState& core, double qcmb, double qad_s, double& ric, double& dricdt, double& dtcdt,
                               double a, double ap, int& i_onset, double cm, double dt, double& phi_m);

// One core step of `dt` seconds in core_nsub_time sub-steps, with the
// arguments of the plain models: `tcmb` (K) and `ric` (m) in and out, CMB
// heat flux `qcmb` (W/m^2), `phi_m` the dissipation of the last sub-step.
void evolve_core_labrosse_stratified(CoreState& core, double& tcmb, double dt, double qcmb, double& ric, double time,
                                     double& phi_m);
void buffett_core_stratified(CoreState& core, double& tcmb, double dt, double qcmb, double& ric, double time,
                             double& phi_m);

}  // namespace orv
