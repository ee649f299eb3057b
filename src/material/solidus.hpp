// Solidus and liquidus of mantle rock. The solidus curve is chosen by the key
// solidus_function of group melt; the curves take a pressure in GPa and give
// kelvin. Depths are converted to an Earth-equivalent depth in km (scaled by
// the planet's gravity over 9.81 m/s^2) and, where a curve needs a pressure,
// to a pressure along a piecewise fit of the PREM Earth model.
//
// Temperature unit of the result: kelvin in a dimensional run. In a
// non-dimensional run "Herzberg_Boehler", "pwelk", "simple" and the liquidus
// are divided by the temperature scale, while "CMAS", "Hirschmann", "Mars",
// "chondritic" and "modHirschmannX" stay in kelvin, and "linear" is
// tsol0 + dtsol_dz * (depth or pressure) in the units of those two keys.
//
// Failures abort every process through ORV_GABORT: an unknown keyword, a depth
// outside the PREM fit, a pressure outside a curve's calibration.
#pragma once

#include <optional>
#include <span>

namespace orv {

// Solidus at depth d below the top of the domain (the run's length unit).
// p_in, when given and p_dependent_solidus is on, is the local total
// pressure in the run's pressure unit and replaces the depth-derived one.
double tsolidus(double d, std::optional<double> p_in = std::nullopt);

// Liquidus at depth d (same unit as above); independent of solidus_function.
double tliquidus(double d);

// Pressure in GPa at depth x km along the PREM fit; with mantleonly a depth
// below the core-mantle boundary of the fit aborts.
double prem_pressure(double x, bool mantleonly = false);

// The curves, pressure p in GPa, result in kelvin.
double cmas_tsolidus(double p);
double herzberg_tsolidus(double p);
double herzberg_tsolidus_pwelk(double p);
double boehler_tsolidus(double p);
double hirschmann_tsolidus(double p);
double hirschmannx_tsolidus(double p);
double mars_tsolidus(double p);
double chondrite_tsolidus(double p);

// Solidus and liquidus of the "simple" law at Earth-equivalent depth ddim km,
// divided by the temperature scale.
double simple_solidus(double ddim);
double simple_liquidus(double ddim);

// Shift to add to the solidus for depletion and water at a point of
// composition c (c[i-1] is composition field i); 0 unless
// c_dependent_solidus is on.
double tsolidus_adjust(std::span<const double> c);

}  // namespace orv
