// The melt distribution at the start of a run: the initial temperature,
// composition and tracer types are brought into melting equilibrium by
// melting or freezing repeatedly, the latent heat acting on the
// temperature, until the temperature no longer changes.
#pragma once

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// t: temperature (changed by the latent heat; rebuilt from the tracers
// each iteration when they carry it); c, f: composition and melt, rebuilt
// from the tracers each iteration; rho: density (cell masses); u:
// velocity-pressure field; w: the wall values in force; total_time: model
// time; cont_nrc: continent numbers. Iterations 0 to 100 at most, until
// the largest temperature change over all processes is below 0.01; then the
// trace elements and oxides are re-equilibrated and the fields checked.
// Process 0 reports every iteration. Collective.
void initial_melt_distribution(TracerStore& ts, FView<double, 4> t, FView<double, 5> c, FView<double, 5> f,
                               FView<const double, 4> rho, FView<const double, 5> u, const WallValues& w, int nx,
                               int ny, int nz, int nb, double total_time, FView<double, 4> cont_nrc);

}  // namespace orv
