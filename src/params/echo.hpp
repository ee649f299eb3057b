// The parameter echo: every key of the 19 groups written in the namelist
// output form, readable again as a parameter file.
#pragma once

#include <ostream>
#include <string>

namespace orv {

// Writes the 19 groups, in reading order, with the values the records hold.
void print_all_namelists(std::ostream& nfile);

// Name of the echo file: the output stem followed by "_parameters.dat".
std::string echo_file_name(const std::string& output_file_stem);

}  // namespace orv
