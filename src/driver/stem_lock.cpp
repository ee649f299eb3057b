#include "driver/stem_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/fatal.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"

namespace orv {

namespace {
// The descriptor that holds the lock; never closed, so the lock lasts as
// long as the process.
int g_lock_fd = -1;

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

std::string stem_lock_name(const std::string& stem) { return trim_right(stem) + ".lock"; }

std::string lock_output_stem(const std::string& stem) {
  const std::string name = stem_lock_name(stem);
  if (g_lock_fd >= 0) return "";
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return "ERROR: cannot open lock file " + name + " of output stem " + trim_right(stem) + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK)
      return "ERROR: output stem " + trim_right(stem) + " is in use by another run (lock file " + name +
             " is locked)";
    return "ERROR: cannot lock file " + name + " of output stem " + trim_right(stem) + ": " + std::strerror(err);
  }
  g_lock_fd = fd;
  return "";
}

void claim_output_stem(const std::string& stem) {
  int refused = 0;
  std::string text;
  if (control.me0) {
    text = lock_output_stem(stem);
    refused = text.empty() ? 0 : 1;
  }
  geominfo world;
  world.comm_mesh = comm_global();
  world.nnodes = numnodes_global();
  ibroadcast(&refused, 1, world);
  if (refused != 0) fatal_stop(text);
}

}  // namespace orv
