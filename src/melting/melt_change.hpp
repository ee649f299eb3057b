// Melt change with latent heat: for a cell, the change of melt fraction that
// brings it onto its melting temperature while the latent heat of that
// change is taken from (melting) or given to (freezing) its temperature, an
// energy-conserving local equilibrium. Basalt melts before harzburgite;
// harzburgite melt freezes before basalt melt.
#pragma once

#include <span>

namespace orv {

// One cell: temperature t0, depth d below the top of the domain, pressure p0
// (read by a pressure-dependent solidus), composition c0 and melt f0 (read
// only). dv (nmeltfields values) receives the change of every melt field,
// positive for melting; only the basalt and harzburgite melt fields change.
// A pass limit guards the search; a temperature that is not a number, a
// non-converging search and an implausible result stop the run on every
// process (the process that meets it prints).
void df_hzbs(double t0, double d, double p0, std::span<const double> c0, std::span<const double> f0,
             std::span<double> dv);

}  // namespace orv
