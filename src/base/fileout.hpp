// Checked file output.
//
// OutFile writes a text or binary file and checks every step: a failure to
// open, write, close or rename ends the run (a local failure, since usually
// only one process meets it) with a message naming the file and the
// system's reason.
//
// Modes:
//  - create:  create the file, or truncate an existing one, so no stale bytes
//             of an older, longer file survive;
//  - append:  create the file when missing, otherwise keep its contents and
//             write at its end; a write, flush or close that fails cuts the
//             file back to the length it had when it was opened, so a file
//             of rows never ends in half a row;
//  - replace: write under the name "<path>.tmp" and rename that to `path`
//             only on an explicit, successful close(), so a crash or an
//             exception part-way never leaves a half-written file under the
//             real name.
// The destructor closes a create or append file that is still open, with the
// same checks; a replace file that was not closed, or whose write, close or
// rename fails, is discarded (its temporary file removed, the old file under
// the real name left as it was).
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/format.hpp"

namespace orv {

class OutFile {
 public:
  enum class Mode { create, append, replace };

  OutFile() = default;
  // Opens `path`; a failure ends the run.
  explicit OutFile(const std::string& path, Mode mode = Mode::create);
  // Opens `path`; on failure returns nothing and, when `reason` is given,
  // stores the system's reason there, so that the caller can print its own
  // message.
  static std::optional<OutFile> try_open(const std::string& path, Mode mode = Mode::create,
                                         std::string* reason = nullptr);

  OutFile(OutFile&& o) noexcept;
  OutFile& operator=(OutFile&& o) noexcept;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile();

  bool is_open() const { return fp_ != nullptr; }
  const std::string& path() const { return path_; }

  void write(std::string_view text);
  void write(const void* data, std::size_t bytes);
  // Writes fformat(fmt, items...).
  template <class... A>
  void writef(std::string_view fmt, const A&... items) {
    write(fformat(fmt, items...));
  }
  // Writes free_line(items...).
  template <class... A>
  void write_free(const A&... items) {
    write(free_line(items...));
  }
  void flush();
  // Closes the file (and, in replace mode, gives it its real name).
  void close();

 private:
  // Closes an unfinished replace file and removes its temporary file.
  void discard() noexcept;
  // Ends the run naming the file; an unfinished replace file is discarded first.
  [[noreturn]] void fail(const char* action, int err);

  std::FILE* fp_ = nullptr;
  std::string path_;
  std::string tmp_;  // name written to in replace mode, else empty
  long long append_from_ = -1;  // append mode: the length of the file when opened
};

}  // namespace orv
