#include "params/echo.hpp"

#include <vector>

#include "base/namelist.hpp"
#include "params/param_table.hpp"

namespace orv {

void print_all_namelists(std::ostream& nfile) {
  for (const params::ParamGroup& g : params::all_groups()) {
    std::vector<NlVar> vars;
    vars.reserve(g.keys.size());
    for (const params::ParamKey& k : g.keys) vars.push_back(k.var);
    namelist_write(nfile, g.name, vars);
  }
}

std::string echo_file_name(const std::string& output_file_stem) {
  std::string stem = output_file_stem;
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  return stem + "_parameters.dat";
}

}  // namespace orv
