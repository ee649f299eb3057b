// Start-up of the main program as far as it stands: built-in defaults,
// message passing, the banner, the parameters and their echo; and the end of
// the run.
#pragma once

#include <ostream>

namespace orv {

// The start-up picture: an empty line, 38 lines drawn with the letter X and
// blanks, an empty line, each written as a free-format line.
void draw_trelk(std::ostream& out);

// The banner of process 0: greeting, picture, process count and the
// libraries this build runs without.
void print_banner(std::ostream& out, int ncores);

// Start-up steps up to and including "Checking parameters", on every process.
void start_up(int argc, const char* const* argv);

// End of the run: stops message passing.
void end_of_run();

}  // namespace orv
