/*
 * Fills closed standard descriptors at the start and decides at the end whether console output was
 * lost, linked by one flag.
 */
#include "base/console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace orv {
namespace {
bool g_stdout_closed = false;
}

void guard_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Lower descriptors are already open here, so open() normally returns fd itself and needs no
    // dup2.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Remembered because later writes to /dev/null succeed and would hide the loss.
    if (fd == 1) g_stdout_closed = true;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

int console_exit_status() {
  std::cout.flush();
  // Cleared so that a stale value is not reported as the reason.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (!g_stdout_closed && flushed && std::cout.good() && !std::ferror(stdout)) return 0;
  std::string why = g_stdout_closed ? "it was closed" : "a write failed";
  if (!g_stdout_closed) {
    // The write that failed may lie far back: one more byte tells the reason.
    int reason = err;
    if (reason == 0 && ::write(STDOUT_FILENO, "\n", 1) < 0) reason = errno;
    if (reason != 0) why += ": " + std::string(std::strerror(reason));
  }
  std::cerr << "ERROR: the console output of this run was lost (standard output: " << why << ")" << std::endl;
  return 1;
}

}  // namespace orv
