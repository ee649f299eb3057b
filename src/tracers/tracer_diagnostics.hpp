// Diagnostics over the tracer store: melting statistics and surface ages
// (with their grid fields), the entrainment of dense tracers above a height,
// the vertical distribution of basalt tracers, and the check that tracer
// mass and trace-element contents are conserved.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// With tracers_timemelt: statistics of melted basalt-harzburgite tracers,
// reported by process 0 unless quiet, and (make_fields) the mean time since
// the last melting `age` and mean melting count `nmelt` per cell. With
// tracers_surfage: the time each tracer entered the top cell row (tracers
// that arrive or leave in this step are stamped), the report of surface ages
// (process 0, also when quiet) and (make_fields) the mean surface age of
// each column in `ages` (horizontal layer layout), the same on every process
// of a column. Collective.
void tracers_to_age(TracerStore& ts, bool make_fields, double total_time, const FView<double, 4>& age,
                    const FView<double, 4>& nmelt, const FView<double, 3>& ages, int nx, int ny, int nz, int nb);

// Fraction of dense tracers above height d (0 without tracers); process 0
// reports it unless quiet. Collective.
double entrainment(const TracerStore& ts, double d);

// Appends to <file_stem>_BasaltDepthTime.dat one line: the frame number,
// the time and the fraction of pure-basalt tracers in each of nztot+1
// height bins. Does nothing unless tracers and tracers_everywhere are on.
// Collective; process 0 writes.
void write_basalt_profile(const TracerStore& ts, const std::string& file_stem, int iframe, double time);
// The name of that file for the stem (held in 100 characters).
std::string basalt_profile_name(const std::string& file_stem);

// Total tracer mass, basalt mass, grid mass (rho times cell volume) and mean
// trace-element concentrations, compared with the previous call; a gain of
// tracer mass above 0.1 per cent ends the run. Collective.
void check_traceelement_conservation(TracerStore& ts, const FView<const double, 4>& rho, int nx, int ny, int nz,
                                     int nb);

}  // namespace orv
