// Temperature and the advected entropy-like variable of compressible runs:
// S = T*tref_surf/Tr(T) - ttop, with Tr(T) the reference temperature of the
// cell's own material at its centre (which depends on T through the phase
// transitions) and ttop the top wall temperature in non-dimensional runs, 0
// in dimensional runs. In incompressible runs both conversions are plain
// copies. The field conversions take the wall values in force, w (the top
// wall temperature, and the wall rules of the temperature halo update).
#pragma once

#include <span>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// s from t on every owned column of every level, ghost levels and rows
// included, then a halo exchange of s (no wall rule). t, c, f, s are the
// finest grid's temperature, composition, melt and entropy fields.
void t_to_s(const FView<const double, 4>& t, const FView<const double, 5>& c, const FView<const double, 5>& f,
            const FView<double, 4>& s, const WallValues& w, int nx, int ny, int nz, int nb);

// Updates t in place (the incoming t is the starting estimate) so that it
// matches s: at most 6 sweeps over the interior cells, each followed by the
// temperature halo update; prints the sweep count and final change on
// process 0 unless quiet. Collective.
void s_to_t(const FView<const double, 4>& s, const FView<double, 4>& t, const FView<const double, 5>& c,
            const FView<const double, 5>& f, const WallValues& w, int nx, int ny, int nz, int nb);

// One point: the temperature t (in: starting estimate, out: result) whose
// entropy at local cell level iz is s, for composition c and melt f, with
// the neighbour temperatures tp and tm above and below. A relaxed
// fixed-point iteration to a relative change of 1e-5 in at most 40 steps;
// no convergence, or a value that is not finite, ends the run (every process).
// topt: the top wall temperature.
void t_of_s(double s, int iz, std::span<const double> c, std::span<const double> f, double& t, double tp, double tm,
            double topt);

}  // namespace orv
