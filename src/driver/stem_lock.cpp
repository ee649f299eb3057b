/*
 * Keeps two programs from writing under the same file names by holding an advisory lock on one
 * lock file per stem. Process 0 collects the stems the current parameters will write to and locks
 * them in turn, stopping at the first refusal. The resulting message, empty on success, then goes
 * through a collective check, so the parameters must have been read before the claim is made.
 */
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

bool image_switch_on() {
  for (const params::ParamKey& k : params::group_named("plot").keys) {
    const std::string& n = k.var.name;
    // The type test must precede the cast, because the data pointer is read as a bool; the size
    // test excludes a key named just "_plot".
    if (k.var.type == NlType::Logical && n.size() > 5 && n.ends_with("_plot") && *static_cast<bool*>(k.var.data))
      return true;
  }
  return false;
}

std::string stem_lock_name(const std::string& stem) { return trimmed(stem) + ".lock"; }

std::string StemLocks::lock(const std::string& stem) {
  const std::string name = stem_lock_name(stem);
  for (const Held& h : held_)
    if (h.stem == trimmed(stem)) return "";
  bool created = true;
  // O_EXCL fails with EEXIST on an existing file, so created stays true only for a file made by
  // this call, which release_after may later delete.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    // O_CREAT is repeated because the file may vanish between the two opens.
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) return "ERROR: cannot open lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since close may change errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return "ERROR: output stem " + trimmed(stem) + " is in use by another run (lock file " + name +
             " is locked)";
    return "ERROR: cannot lock file " + name + " of output stem " + trimmed(stem) + ": " + std::strerror(err);
  }
  held_.push_back({trimmed(stem), fd, created});
  return "";
}

void StemLocks::release_after(std::size_t count) {
  for (std::size_t i = count; i < held_.size(); ++i) {
    // Unlinking comes before closing, so the name disappears while the lock is still held. With
    // count 1 and three locks, entries 1 and 2 go.
    if (held_[i].created) ::unlink(stem_lock_name(held_[i].stem).c_str());
    ::close(held_[i].fd);
  }
  if (count < held_.size()) held_.resize(count);
}

std::vector<std::string> written_stems(bool simulation) {
  std::vector<std::string> stems{trimmed(io.output_file_stem)};
  auto add = [&](const std::string& s) {
    // An image stem equal to the output stem is listed once.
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

void claim_output_stems(bool simulation, StemLocks& held) {
  std::string verdict;
  if (control.me0) {
    const std::size_t held_before = held.size();
    for (const std::string& stem : written_stems(simulation))
      if (verdict = held.lock(stem); !verdict.empty()) break;
    // A refused writer leaves no lock file of its own behind: the files it
    // created for the stems it did lock go again.
    if (!verdict.empty()) held.release_after(held_before);
  }
  // Reached by every process, with an empty verdict on all but process 0.
  if (root_refuses(verdict)) ORV_FAIL(collective, verdict);
}

}  // namespace orv
