// Parameter input of the post-processor: the file "par" of the working
// directory, no command-line argument and no defaults file; 18 of the 19
// groups (all but atm_stuff, whose keys keep their built-in defaults), each
// with exactly the keys and defaults of the simulation's tables.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace orv {

// The post-processor's parameter file, in the working directory.
inline const std::string postpro_par_name = "par";

// The groups written back with verbose output, in this order (boundaries,
// grainsize and continents are read but not echoed).
const std::vector<std::string>& postpro_echo_groups();

// Reads the groups from `in`: switches from the start of the stream, then
// postprocessing and geometry each from where the previous read stopped (so
// they must follow in that order), then every later group from the start.
// Sets control.me_verbose after switches; with it, "  namelist <group>" is
// written to `out` before each later group. Returns an empty string, or the
// message that must end the run: a group that is not found (a group read
// on is named with the group it must follow) or a fault of the namelist syntax (`file_name` names the
// file in that message).
std::string read_postpro_groups(std::istream& in, const std::string& file_name, std::ostream& out);

// The parameter step of the post-processor, on every process: in rank order
// each process prints "Reading parameters - core <rank>" and reads the
// file; then, with verbose output, process 0 writes the echo groups. A
// missing file, a missing group or a bad key ends every process. Collective.
void read_postpro_parameters();

}  // namespace orv
