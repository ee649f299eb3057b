// Start-up of the main program: built-in defaults, message passing, the
// banner, the parameters and their echo, the option checks, the grid, the
// field arrays, the boundary conditions, the initial fields, the relaxation
// kernel and the scalar text files, in that order.
#pragma once

#include <ostream>
#include <string>

#include "driver/fields.hpp"
#include "driver/run_state.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// The start-up picture: an empty line, 38 lines drawn with the letter X and
// blanks, an empty line, each written as a free-format line.
void draw_trelk(std::ostream& out);

// The banner that process 0 writes at start-up, quiet or not: greeting,
// picture, process count and the libraries this build runs without.
std::string banner_text(int ncores);

// The message that ends a run whose switches ask for a part of the system
// this build does not have, or an empty text when every switch can be
// served. Reads the records after the option checks.
std::string unavailable_feature();

// The message that stops a fresh run whose time series `time_name` exists
// already (unless overwrite_old_files is on); empty when the run may go on.
// Looks at the file system of the calling process.
std::string fresh_run_conflict(const std::string& time_name);

// The same for the images: a fresh run that draws images stops when an image
// of its image stem and type exists already (the first by name is named),
// unless overwrite_old_files is on. Looks at the file system of the calling
// process.
std::string existing_images_conflict();

// The option checks of their owners, in this order (both programs): geometry,
// the units of the keys that carry one (warnings only), reference state, phase changes, melting, boundaries, continents,
// composition and tracers, then the settings grain size cannot run with.
// Each may switch options or end the run.
void option_checks();

// Prints the Rayleigh numbers of the reference state with the rheology's
// viscosity law (calc_ra) at the top wall temperature of `walls`; after
// setup_refstate and setup_viscosity.
void report_rayleigh_numbers(const WallValues& walls);

// The whole start-up sequence, on every process: when it returns, the
// fields hold the initial state, the scalar files are prepared and the
// frame counter is set. Collective.
void start_up(int argc, const char* const* argv, RunState& rs, FieldArrays& f, TracerStore& ts);

}  // namespace orv
