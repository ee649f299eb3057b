// Grain growth and damage of one material point: the laws that evolve grain
// size on a tracer over a time step (one phase, or two phases with the
// curvature of the interface between them) and the sub-stepping they share
// with the start-up calibration column.
//
// Grains grow by a thermally activated law and shrink by damage: a fraction
// of the deformation work done by dislocation creep and plasticity. All
// constants are SI (m, s, K, Pa, J/mol); heights are measured above the
// bottom of a mantle 2890 km deep, whatever the configured domain depth.
#pragma once

#include <string>

namespace orv {

inline constexpr double gs_gas_constant = 8.3144598;   // J/(mol K)
inline constexpr double gs_mantle_depth = 2890000.0;   // m
inline constexpr double gs_size_max = 10000000.0;      // upper bound of a single-phase size on a tracer
inline constexpr double gs_size_min = 1.0;             // lower bound of a single-phase size on a tracer

// Damage fraction at temperature t: ftop at 300 K, fbot at 4000 K,
// log-linear in between (and beyond).
double damage_fraction(double ftop, double fbot, double t);

// One grain evolving towards its equilibrium size: the growth law with its
// damage term, as the single-phase model and the calibration column use it.
struct GrainGrowthLaw {
  double k = 0;          // growth-rate factor
  double p = 0;          // growth exponent
  double m = 0;          // grain-size exponent of diffusion creep
  double fg = 0;         // damage fraction
  double share_num = 0;  // dislocation share f = fg / (1 + share_num / (gs^m share_den))
  double share_den = 0;
  double damage = 0;     // rate = k / (p gs^(p-1)) - gs^2 damage f
  double eq_num = 0;     // equilibrium size (eq_num / f)^(1/(1+p))
  // With clamp_inside, a size that falls below `floor` (or is not a number)
  // between two sub-steps is raised to it.
  bool clamp_inside = false;
  double floor = 0;
};

// Evolves gs over `time` (not 0): sub-steps limited to a tenth of the size
// and to half the distance to the equilibrium size; the size is set to the
// equilibrium once within a relative 1e-4 of it. f_last receives the
// dislocation share of the last sub-step. The sub-step count is limited;
// exceeding the limit ends the run naming `routine`. No bounds applied to the
// result.
double grow_grain(double gs, double time, const GrainGrowthLaw& law, double& f_last, const char* routine);

// Single-phase model on a tracer: evolves gs over dt at temperature ti,
// pressure p, stress si and damage work di (creep tables of layer 4 of phase
// system 1, growth law of phase 1), then clamps it into [1, 1e7] (a value
// that is not a number becomes 1e7). With dt = 0 the size is only clamped.
double grow_single_phase(double gs, double dt, double ti, double p, double si, double di);

// Two-phase model on a tracer: the sizes of both phases and the interface
// curvature r, evolved together over dt; `deep` when the tracer lies below
// the third transition. Where a Zener factor is not positive the pinning is
// complete: that phase's size holds until the factor recovers. No bounds.
void grow_two_phases(double& gs1, double& gs2, double& r, double dt, double ti, double si, double di, bool deep);

// Settings under which grain size cannot be tracked: its constants are SI,
// so non-dimensional runs are refused, and growth reads each tracer's own
// temperature, so the tracers must carry one (tracers_temperature). Empty
// when grain size is off or allowed.
std::string grainsize_setting_error();

// Index k (1..4) of the first transition height crossed strictly between
// heights zold and z, 0 when none is crossed.
int crossed_transition(double zold, double z);

}  // namespace orv
