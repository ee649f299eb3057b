#include "driver/stem_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.hpp"
#include "parallel/fatal_every.hpp"
#include "state/control.hpp"

namespace orv {

namespace {
// The descriptor that holds the lock; never closed, so the lock lasts as
// long as the process.
int g_lock_fd = -1;

}  // namespace

std::string stem_lock_name(const std::string& stem) { return trimmed(stem) + ".lock"; }

std::string lock_output_stem(const std::string& stem) {
  const std::string name = stem_lock_name(stem);
  if (g_lock_fd >= 0) return "";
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
  g_lock_fd = fd;
  return "";
}

void claim_output_stem(const std::string& stem) {
  fatal_stop_on_root_verdict(control.me0 ? lock_output_stem(stem) : std::string());
}

}  // namespace orv
