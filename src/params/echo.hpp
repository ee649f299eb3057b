// The parameter echo: every key of the 19 groups written in the namelist
// output form, readable again as a parameter file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orv {

// Writes the 19 groups, in reading order, with the values the records hold.
void print_all_namelists(std::ostream& nfile);

// Writes the named groups, in the order given.
void print_namelists(std::ostream& nfile, const std::vector<std::string>& names);

// Name of the echo file: the output stem followed by "_parameters.dat".
std::string echo_file_name(const std::string& output_file_stem);

}  // namespace orv
