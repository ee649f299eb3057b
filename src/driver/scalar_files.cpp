#include "driver/scalar_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/text.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "driver/plates_files.hpp"
#include "driver/time_series.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/io.hpp"

namespace orv {

namespace {

[[noreturn]] void open_failed(const std::string& name, int err) {
  ORV_FAIL(local, "ERROR opening file " + name + ": " + std::strerror(err));
}

}  // namespace

std::string scalar_file_name(const std::string& stem, const std::string& suffix) {
  std::string n = trimmed(stem) + suffix;
  if (static_cast<int>(n.size()) > scalar_file_name_len)
    ORV_FAIL(collective, "ERROR: output_file_stem too long: the file name " + n + " has more than " +
               std::to_string(scalar_file_name_len) + " characters");
  return n;
}

scalar_file_names make_scalar_file_names(const std::string& stem) {
  auto name = [&](const char* suffix) { return scalar_file_name(stem, suffix); };
  scalar_file_names n;
  n.time_name = name("_time.dat");
  n.rprof_name = name("_rprof.dat");
  n.refstat_name = name("_refstat.dat");
  n.cont_name = name("_cont.dat");
  n.plates_name = name("_plates_analyse.dat");
  n.torpol_name = name("_torpol.dat");
  n.corr_name = name("_correlation.dat");
  n.stratified_name = name("_stratified.dat");
  return n;
}

namespace textfile {

void require(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) open_failed(name, errno);
  if (::close(fd) != 0) ORV_FAIL(local, "ERROR closing file " + name + ": " + std::strerror(errno));
}

void touch(const std::string& name) {
  OutFile f(name, OutFile::Mode::append);
  f.close();
  drop_cut_row(name);
}

void drop_cut_row(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR);
  if (fd < 0) open_failed(name, errno);
  auto failed = [&](const char* action) {
    const int err = errno;
    ::close(fd);
    ORV_FAIL(local, std::string("ERROR ") + action + " file " + name + ": " + std::strerror(err));
  };
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) failed("reading");
  // Back from the end to the last line end: everything after it is the cut row.
  off_t keep = size;
  char buf[4096];
  while (keep > 0) {
    const off_t from = keep > static_cast<off_t>(sizeof buf) ? keep - static_cast<off_t>(sizeof buf) : 0;
    const ssize_t got = ::pread(fd, buf, static_cast<std::size_t>(keep - from), from);
    if (got != keep - from) failed("reading");
    off_t i = got;
    while (i > 0 && buf[i - 1] != '\n') --i;
    if (i > 0) {
      keep = from + i;
      break;
    }
    keep = from;
  }
  if (keep < size) {
    if (::ftruncate(fd, keep) != 0) failed("writing");
    fprint_text(free_line("WARNING: " + name + " ended in a cut row of", static_cast<long long>(size - keep),
                          "bytes, which is dropped"));
  }
  if (::close(fd) != 0) failed("closing");
}

void start(const std::string& name, std::string_view text) {
  OutFile f(name, OutFile::Mode::create);
  f.write(text);
  f.close();
}

void create_new(const std::string& name, std::string_view text) {
  // Exclusive creation: an existing file is never touched.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) open_failed(name, errno);
  if (::close(fd) != 0) ORV_FAIL(local, "ERROR closing file " + name + ": " + std::strerror(errno));
  OutFile f(name, OutFile::Mode::append);
  f.write(text);
  f.close();
}

void append(const std::string& name, std::string_view text) {
  require(name);
  OutFile f(name, OutFile::Mode::append);
  f.write(text);
  f.close();
}

void replace(const std::string& name, std::string_view text) {
  OutFile f(name, OutFile::Mode::replace);
  f.write(text);
  f.close();
}

}  // namespace textfile

void prepare_scalar_files(const scalar_file_names& names, bool continue_run) {
  if (control.me0) {
    if (continue_run) {
      textfile::require(names.time_name);
      textfile::require(names.rprof_name);
      textfile::drop_cut_row(names.time_name);
      textfile::drop_cut_row(names.rprof_name);
    } else {
      start_time_series(names.time_name, false, io.overwrite_old_files);
      textfile::start(names.rprof_name, "\n");
    }
    if (control.plates_analyse) start_plates_files(names.plates_name, names.torpol_name, continue_run);
    if (control.cont_rafts) {
      if (continue_run)
        textfile::touch(names.cont_name);
      else
        textfile::start(names.cont_name, "");
    }
  }
  if (contstuff.fourier_coeff) {
    if (contstuff.ncont == 0) ORV_FAIL(collective, "Error: one must have continents to calculate correlation coefficients");
    if (control.me0) {
      if (continue_run)
        textfile::touch(names.corr_name);
      else
        textfile::start(names.corr_name, "");
    }
  }
}

}  // namespace orv
