// Unit system of a run and its scales.
//
// A run is either dimensional (SI values throughout, every scale 1) or
// non-dimensional (values are fractions of the mantle depth, the temperature
// scale and the diffusion time); in both, a value times its scale is the SI
// value. check_refstate fixes the scales once at start-up.
#pragma once

namespace orv {

// Seconds in one year, and metres per second expressed in cm per year.
inline constexpr double kSecondsInYear = 3.15576e7;
inline constexpr double kCmPerYearFromMPerS = 3.15576e9;

// Start-up check of group refstate: validates the radiogenic sources, derives
// the diffusivity and the scales of the chosen unit system, fills the surface
// expansivity, heat capacity and diffusivity of every layer and phase system,
// and prints the unit banner on process 0. In a dimensional run the
// *_dimensional keys become 1 and times in years become seconds. Every
// process calls it; a bad combination ends the run.
void check_refstate();

}  // namespace orv
