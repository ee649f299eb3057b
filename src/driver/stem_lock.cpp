#include "driver/stem_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/fatal.hpp"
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
// A lock this process holds: its stem, the descriptor (never closed, so the
// lock lasts as long as the process) and whether this process created the
// lock file.
struct HeldLock {
  std::string stem;
  int fd;
  bool created;
};
std::vector<HeldLock> g_locks;

}  // namespace

bool image_switch_on() {
  for (const params::ParamKey& k : params::group_named("plot").keys) {
    const std::string& n = k.var.name;
    if (k.var.type == NlType::Logical && n.size() > 5 && n.ends_with("_plot") && *static_cast<bool*>(k.var.data))
      return true;
  }
  return false;
}

std::string stem_lock_name(const std::string& stem) { return trimmed(stem) + ".lock"; }

std::string lock_output_stem(const std::string& stem) {
  const std::string name = stem_lock_name(stem);
  for (const HeldLock& held : g_locks)
    if (held.stem == trimmed(stem)) return "";
  bool created = true;
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) return "ERROR: cannot open lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return "ERROR: output stem " + trimmed(stem) + " is in use by another run (lock file " + name +
             " is locked)";
    return "ERROR: cannot lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(err);
  }
  g_locks.push_back({trimmed(stem), fd, created});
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
  if (control.me0) {
    const std::size_t held_before = g_locks.size();
    for (const std::string& stem : written_stems(simulation))
      if (verdict = lock_output_stem(stem); !verdict.empty()) break;
    // A refused writer leaves no lock file of its own behind: the files it
    // created for the stems it did lock go again.
    if (!verdict.empty()) {
      for (std::size_t i = held_before; i < g_locks.size(); ++i) {
        if (g_locks[i].created) ::unlink(stem_lock_name(g_locks[i].stem).c_str());
        ::close(g_locks[i].fd);
      }
      g_locks.resize(held_before);
    }
  }
  if (root_refuses(verdict)) ORV_FAIL(collective, verdict);
}

}  // namespace orv
