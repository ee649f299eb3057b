#include "driver/stem_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/text.hpp"
#include "params/param_table.hpp"
#include "parallel/fatal_every.hpp"
#include "state/control.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/plotpars.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

namespace {
// The descriptors that hold the locks, with their stems; never closed, so
// the locks last as long as the process.
std::vector<std::pair<std::string, int>> g_locks;

// Some logical key of group plot that ends in "_plot" is on: the run draws
// images under plot_file_stem.
bool image_switch_on() {
  for (const params::ParamKey& k : params::group_named("plot").keys) {
    const std::string& n = k.var.name;
    if (k.var.type == NlType::Logical && n.size() > 5 && n.ends_with("_plot") && *static_cast<bool*>(k.var.data))
      return true;
  }
  return false;
}

}  // namespace

std::string stem_lock_name(const std::string& stem) { return trimmed(stem) + ".lock"; }

std::string lock_output_stem(const std::string& stem) {
  const std::string name = stem_lock_name(stem);
  for (const auto& held : g_locks)
    if (held.first == trimmed(stem)) return "";
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return "ERROR: cannot open lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return "ERROR: output stem " + trimmed(stem) + " is in use by another run (lock file " + name +
             " is locked)";
    return "ERROR: cannot lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(err);
  }
  g_locks.emplace_back(trimmed(stem), fd);
  return "";
}

std::vector<std::string> written_stems(bool simulation) {
  std::vector<std::string> stems{trimmed(io.output_file_stem)};
  auto add = [&](const std::string& s) {
    if (std::find(stems.begin(), stems.end(), s) == stems.end()) stems.push_back(s);
  };
  if (simulation && image_switch_on()) add(trimmed(plotpars.plot_file_stem));
  // Files of fixed names: "gs_calibration_<n>.dat" of the grain-size
  // calibration (at start-up, in both programs) and the per-process
  // felsic-source point files of every frame.
  if (tracerstuff.track_grainsize && grainsizeparameters.renormrheoparstoanticipategs) add("gs_calibration");
  if (simulation && meltstuff.trackttgsource) add("TTG_points");
  return stems;
}

void claim_output_stems(bool simulation) {
  std::string verdict;
  if (control.me0)
    for (const std::string& stem : written_stems(simulation))
      if (verdict = lock_output_stem(stem); !verdict.empty()) break;
  fatal_stop_on_root_verdict(verdict);
}

}  // namespace orv
