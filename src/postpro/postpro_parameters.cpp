/*
 * Fills the parameter tables from the run's parameter file, one group after another in table
 * order. The reader hands back its first fault as text, and the caller raises it inside the
 * rank-ordered section between gsyncs_start and gsyncs_end. The echo and the comparison between
 * processes come after that section, once every process holds its values. Table order matters,
 * since two groups are searched for from where the group before them ended.
 */
#include "postpro/postpro_parameters.hpp"

#include <iostream>
#include <sstream>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/namelist.hpp"
#include "params/echo.hpp"
#include "params/param_table.hpp"
#include "params/read_parameters.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Groups read on from where the previous read stopped, without a rewind.
bool read_on(const std::string& group) { return group == "postprocessing" || group == "geometry"; }

}  // namespace

const std::vector<std::string>& postpro_echo_groups() {
  static const std::vector<std::string> groups = {"switches", "postprocessing", "geometry", "refstate", "t_init",
                                                  "timein",   "viscosity",      "iteration", "multi",   "ioin",
                                                  "compin",   "melt",           "phase",     "tracersin", "plot"};
  return groups;
}

std::string read_postpro_groups(std::istream& in, const std::string& file_name, std::ostream& out) {
  auto& control = writable(orv::control);
  bool first = true;
  std::string previous;
  for (const params::ParamGroup& g : params::all_groups()) {
    // The climate-model group belongs to the simulation alone.
    if (g.name == "atm_stuff") continue;
    if (!first && control.me_verbose) out << free_line("  namelist " + g.name);
    if (first || !read_on(g.name)) {
      // An earlier read may have left the stream at its end or failed, and seekg does nothing
      // while the fail bit is set, so the state is cleared first.
      in.clear();
      in.seekg(0, std::ios::beg);
    }
    const NlResult r = namelist_read(in, g.name, params::group_vars(g));
    if (r.status == NlStatus::Error) return r.message + " (parameter file " + file_name + ")";
    if (r.status == NlStatus::NotFound) {
      const std::string where = read_on(g.name) ? " after namelist " + previous : "";
      return "ERROR namelist " + g.name + " not found" + where + " (parameter file " + file_name + ")\n" +
             empty_group_hint(g.name);
    }
    // control.verbose comes from the group read first, so me_verbose can be set no earlier; me0
    // limits it to process 0. Later groups need it for their progress lines.
    if (first) control.me_verbose = control.verbose && control.me0;
    first = false;
    previous = g.name;
  }
  out.flush();
  return {};
}

void read_postpro_parameters() {
  std::ostream& out = std::cout;
  gsyncs_start();
  console::line(console::each_always, "Reading parameters - core ", mynode_global());
  console::flush(console::each_always);
  std::string fault;
  {
    // The inner block closes the file before a fault is raised or the next process gets its turn.
    std::ifstream in = open_parameter_file(postpro_par_name);
    fault = read_postpro_groups(in, postpro_par_name, out);
  }
  // The others wait in the rank-ordered section: take them all down.
  if (!fault.empty()) ORV_FAIL(local, fault);
  gsyncs_end();
  out.flush();

  if (control.me_verbose) {
    std::ostringstream echo;
    print_namelists(echo, postpro_echo_groups());
    console::text(console::always, echo.str());
    console::flush(console::always);
  }
  // Every process read the file on its own: they must agree.
  parfiles_t parfiles;
  parfiles.par_name = postpro_par_name;
  check_same_parameters(parfiles);
}

}  // namespace orv
