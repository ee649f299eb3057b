/*
 * Turns the parameter tables back into namelist text: group_vars lists a group's variables,
 * namelist_write sends them to the caller's stream, and the echo file's name is built separately,
 * so nothing here opens a file.
 */
#include "params/echo.hpp"

#include <vector>

#include "base/namelist.hpp"
#include "params/param_table.hpp"

namespace orv {

void print_all_namelists(std::ostream& nfile) {
  for (const params::ParamGroup& g : params::all_groups()) namelist_write(nfile, g.name, params::group_vars(g));
}

void print_namelists(std::ostream& nfile, const std::vector<std::string>& names) {
  // A name listed twice is written twice, and an empty list writes nothing.
  for (const std::string& name : names) {
    const params::ParamGroup& g = params::group_named(name);
    namelist_write(nfile, g.name, params::group_vars(g));
  }
}

std::string echo_file_name(const std::string& output_file_stem) {
  // Works on a copy, because trailing blanks are cut before the suffix is joined: "run1  " gives
  // "run1_parameters.dat", and an empty or all-blank stem gives just "_parameters.dat". Leading
  // blanks and tabs stay.
  std::string stem = output_file_stem;
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem + "_parameters.dat";
}

}  // namespace orv
