#include "base/fileout.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/fatal.hpp"

namespace orv {

namespace {
std::FILE* open_file(const std::string& path, OutFile::Mode mode, std::string& tmp) {
  tmp.clear();
  const char* how = "wb";
  std::string name = path;
  if (mode == OutFile::Mode::append) how = "ab";
  if (mode == OutFile::Mode::replace) {
    tmp = path + ".tmp";
    name = tmp;
  }
  return std::fopen(name.c_str(), how);
}

// Length of the file open on fp, or -1 when it cannot be told.
long long file_length(std::FILE* fp) {
  struct stat st;
  if (::fstat(::fileno(fp), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}
}  // namespace

OutFile::OutFile(const std::string& path, Mode mode) : path_(path) {
  fp_ = open_file(path, mode, tmp_);
  if (!fp_) fail("opening", errno);
  if (mode == Mode::append) append_from_ = file_length(fp_);
}

std::optional<OutFile> OutFile::try_open(const std::string& path, Mode mode, std::string* reason) {
  OutFile f;
  f.path_ = path;
  f.fp_ = open_file(path, mode, f.tmp_);
  if (!f.fp_) {
    if (reason) *reason = std::strerror(errno);
    return std::nullopt;
  }
  if (mode == Mode::append) f.append_from_ = file_length(f.fp_);
  return f;
}

OutFile::OutFile(OutFile&& o) noexcept
    : fp_(std::exchange(o.fp_, nullptr)),
      path_(std::move(o.path_)),
      tmp_(std::move(o.tmp_)),
      append_from_(std::exchange(o.append_from_, -1)) {}

OutFile& OutFile::operator=(OutFile&& o) noexcept {
  if (this != &o) {
    if (!tmp_.empty())
      discard();
    else if (fp_)
      close();
    fp_ = std::exchange(o.fp_, nullptr);
    path_ = std::move(o.path_);
    tmp_ = std::move(o.tmp_);
    append_from_ = std::exchange(o.append_from_, -1);
  }
  return *this;
}

OutFile::~OutFile() {
  if (!tmp_.empty())
    discard();
  else if (fp_)
    close();
}

void OutFile::discard() noexcept {
  if (fp_) std::fclose(std::exchange(fp_, nullptr));
  if (!tmp_.empty()) std::remove(tmp_.c_str());
  tmp_.clear();
  // An append that failed part-way: whatever of it reached the file goes,
  // so the file ends where it ended before (at its last complete row).
  if (append_from_ >= 0) ::truncate(path_.c_str(), static_cast<off_t>(append_from_));
  append_from_ = -1;
}

void OutFile::fail(const char* action, int err) {
  const std::string text =
      std::string("ERROR ") + action + " file " + (tmp_.empty() ? path_ : tmp_) + ": " + std::strerror(err);
  // A replace file that fails leaves the old file and no temporary file; an
  // append file that fails is cut back to its length before the append.
  discard();
  ORV_FAIL(local, text);
}

void OutFile::write(std::string_view text) { write(text.data(), text.size()); }

void OutFile::write(const void* data, std::size_t bytes) {
  if (!fp_) fail("writing", EBADF);
  if (bytes == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, bytes, fp_) != bytes) fail("writing", errno ? errno : EIO);
}

void OutFile::flush() {
  if (!fp_) fail("writing", EBADF);
  errno = 0;
  if (std::fflush(fp_) != 0) fail("writing", errno ? errno : EIO);
}

void OutFile::close() {
  if (!fp_) return;
  std::FILE* fp = std::exchange(fp_, nullptr);
  bool bad = std::ferror(fp) != 0;
  errno = 0;
  int rc = std::fclose(fp);
  if (rc != 0 || bad) fail("closing", errno ? errno : EIO);
  append_from_ = -1;
  if (!tmp_.empty()) {
    if (std::rename(tmp_.c_str(), path_.c_str()) != 0) {
      int e = errno;
      std::remove(tmp_.c_str());
      ORV_FAIL(local, "ERROR renaming file " + tmp_ + " to " + path_ + ": " + std::strerror(e));
    }
    tmp_.clear();
  }
}

}  // namespace orv
