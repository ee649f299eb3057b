// Melt change with latent heat: for a cell, the change of melt fraction that
// brings it onto its melting temperature while the latent heat of that
// change is taken from (melting) or given to (freezing) its temperature, an
// energy-conserving local equilibrium. Basalt melts before harzburgite;
// harzburgite melt freezes before basalt melt.
#pragma once

#include <span>

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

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

// Every owned cell of the finest grid g: t temperature, c composition, f
// melt, u velocity-pressure (its pressure is read). df (the melt-field
// layout) receives each cell's melt change, dt the temperature change of
// its latent heat (minus the rock melt change times latent_dtmelt); both
// stay 0 in ghost cells, in unchanged cells, and in cells that need melting
// but hold no solid basalt-harzburgite tracer or need freezing but hold no
// molten one (the tracer cell lists are rebuilt first; process 0 warns with
// the global counts of such cells). In oxide mode the change is carried by
// the oxide melt fields. Collective.
void melting_df(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                FView<const double, 5> u, const geominfo& g, TracerStore& tracers, FView<double, 5> df,
                FView<double, 4> dt);

}  // namespace orv
