// Solid-solid phase changes: the phase functions that say, at one point,
// which fraction of each system has passed each of its changes into the
// deeper phase (material/phase_setup.hpp checks and sets up the systems at
// start-up).
//
// Changes are numbered from the deepest (j = 1..nphase(s)); a change sits at
// reference depth dp0 and temperature tp0 and moves with temperature by its
// Clapeyron slope. A temperature of -99 means "no local temperature": every
// change is then placed at its reference depth.
#pragma once

#include <string>

#include "material/phase_tables.hpp"

namespace orv {

// The temperature value that stands for "no local temperature given".
inline constexpr double kNoTemperature = -99.0;

// The shape of a change, by the leading characters of its keyword
// phase_mode (case-sensitive, the first match in this order wins).
enum class PhaseShape { Function, Deflection, EffAlpha, Discont, Unknown };
PhaseShape phase_shape(const std::string& mode);

// Phase functions at one point. t is the temperature there, tpi and tmi at
// the same kind of point one cell above and below, d the depth (domain_depth
// minus the height), dzp and dzm the distances to those points. fph(j, s) is
// the fraction of system s past change j (1 for changes that do not exist),
// dfph(j, s) its change per unit temperature (left untouched for changes
// that do not exist). A "deflection" change whose thermal-gradient
// correction has a zero or non-finite denominator ends the run (all
// processes), naming the change.
void calc_fph_dfph(double t, double tpi, double tmi, double d, double dzp, double dzm, ChangeTable& fph,
                   ChangeTable& dfph);

// The same, fph only.
void calc_fph(double t, double tp, double tm, double d, double dzp, double dzm, ChangeTable& fph);

// tanh(x + x^2/2) for x >= 0, tanh(x - x^2/2) below: a tanh steepened away
// from the centre, odd in x.
double tanhmod(double x);

// Phase-change part of the thermal expansivity used for buoyancy of system
// isys at depth d in local cell iz of height dz ("eff_alpha" and "discont"
// changes contribute; 0 without changes).
double eff_alpha_buoyancy(double d, int iz, double dz, int isys);

}  // namespace orv
