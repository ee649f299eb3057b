/*
 * Names, creates, extends and trims the text files of a run. At start-up prepare_scalar_files has
 * process 0 begin them afresh or, on a continued run, check or reopen them, drop unfinished last
 * rows and then let cut_history remove what lies beyond the restart frame. That removal works
 * through cut_after, which is given a small function that reads or derives the number of a line. A
 * failure to open, read or write one of these files ends the run.
 */
#include "driver/scalar_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "base/text.hpp"
#include "base/fatal.hpp"
#include "base/console_lines.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "driver/plates_files.hpp"
#include "driver/time_series.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/io.hpp"
#include "tracers/tracer_diagnostics.hpp"

namespace orv {

namespace {

// The error number arrives as an argument, read right after the failed call, because later library
// calls may change errno.
[[noreturn]] void open_failed(const std::string& name, int err) {
  ORV_FAIL(local, "ERROR opening file " + name + ": " + std::strerror(err));
}

}  // namespace

std::string scalar_file_name(const std::string& stem, const std::string& suffix) {
  std::string n = trimmed(stem) + suffix;
  // The limit applies to the complete name, suffix included, and make_scalar_file_names tests all
  // of its names, also those of files the run will not write.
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
  // Opening without O_CREAT makes a missing file an error instead of creating an empty one; it
  // also shows that the file can be opened for writing.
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
  // Reads blocks of at most 4096 bytes from the end backwards. With 10000 bytes and the last line
  // end at offset 8999, the first block starts at 5904, i stops at 3096 and keep becomes 9000, so
  // 1000 bytes go. A file without a line end is emptied; an empty one is left alone.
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
    console::line(console::always, "WARNING: " + name + " ended in a cut row of",
                  static_cast<long long>(size - keep), "bytes, which is dropped");
  }
  if (::close(fd) != 0) failed("closing");
}

std::optional<long long> leading_integer(std::string_view line) {
  const std::size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  long long v = 0;
  const char* end = line.data() + line.size();
  const auto [p, ec] = std::from_chars(line.data() + b, end, v);
  // The number must be followed by a blank or the end of the line: "12 3.5" gives 12, "12.5" gives
  // nothing. A value too large for long long gives nothing as well.
  if (ec != std::errc() || (p != end && *p != ' ')) return std::nullopt;
  return v;
}

// Finds the first line whose label exceeds last and truncates the file at its start, so every
// later line goes too, whatever its label. Labels 10, 20, 30, 40 with last 20 give kept 2, count
// 2, first 30 and last 40. Lines without a label are not counted.
dropped_rows cut_after(const std::string& name, long long last, const row_label& label) {
  std::ifstream in(name, std::ios::binary);
  if (!in) open_failed(name, errno);
  dropped_rows d;
  std::string line;
  long long offset = 0, cut = -1, index = 0;
  while (std::getline(in, line)) {
    if (const std::optional<long long> l = label(line, index++)) {
      if (cut < 0 && *l > last) {
        cut = offset;
        d.first = *l;
      }
      if (cut >= 0) {
        ++d.count;
        d.last = *l;
      } else {
        ++d.kept;
      }
    }
    // getline removes the line end, and the 1 accounts for it; binary mode keeps this sum equal to
    // the byte position in the file.
    offset += static_cast<long long>(line.size()) + 1;
  }
  if (in.bad()) ORV_FAIL(local, "ERROR reading file " + name + ": " + std::strerror(errno));
  in.close();
  if (cut >= 0 && ::truncate(name.c_str(), static_cast<off_t>(cut)) != 0)
    ORV_FAIL(local, "ERROR writing file " + name + ": " + std::strerror(errno));
  return d;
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
  // Without this check, a file removed during the run could start again without its earlier rows.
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

namespace {

// The step of a block's header line (frame_block_header).
std::optional<long long> block_step(std::string_view line, long long) {
  // Has to match the text written by frame_block_header, or no block is recognised and none is
  // cut. The blank before the semicolon there ends the number for leading_integer.
  constexpr std::string_view mark = "*******************step:";
  if (!line.starts_with(mark)) return std::nullopt;
  return textfile::leading_integer(line.substr(mark.size()));
}

// A row whose first word is its step or frame; lines beginning with "#"
// (after blanks) are headers.
std::optional<long long> numbered_row(std::string_view line, long long) {
  const std::size_t b = line.find_first_not_of(' ');
  if (b != std::string_view::npos && line[b] == '#') return std::nullopt;
  return textfile::leading_integer(line);
}

// One line on the console for a file that lost rows: the file, how many
// rows (or blocks) and which.
void report_cut(const std::string& name, const textfile::dropped_rows& d, const char* row, const char* unit,
                const restart_frame& r) {
  if (d.count == 0) return;
  // Compares labels, not the count: two dropped rows that both carry step 30 are reported as "step
  // 30".
  const bool one = d.first == d.last;
  std::string text = name + ": dropped " + std::to_string(d.count) + " " + row + (d.count > 1 ? "s" : "") +
                     " after restart frame " + std::to_string(r.inum) + " (step " + std::to_string(r.istep) +
                     "): " + unit + (one ? " " : "s ") + std::to_string(d.first);
  if (!one) text += " to " + std::to_string(d.last);
  console::line(console::always, text);
}

}  // namespace

void cut_history(const scalar_file_names& names, const restart_frame& r) {
  using textfile::cut_after;
  // The time series is cut first, because the number of rows it keeps is the limit for the
  // continent file.
  const long long step = r.istep, frame = r.inum;
  // The time series: a header line, then one row per step.
  const textfile::dropped_rows time_cut = cut_after(names.time_name, step, [](std::string_view l, long long i) {
    return i == 0 ? std::nullopt : textfile::leading_integer(l);
  });
  report_cut(names.time_name, time_cut, "row", "step", r);
  report_cut(names.rprof_name, cut_after(names.rprof_name, step, block_step), "block", "step", r);
  if (control.plates_analyse) {
    report_cut(names.plates_name, cut_after(names.plates_name, step, numbered_row), "row", "step", r);
    // One row per frame, from frame 0.
    report_cut(names.torpol_name, cut_after(names.torpol_name, frame, [](std::string_view, long long i) {
                 return std::optional<long long>(i);
               }), "row", "frame", r);
  }
  // A continent row follows each row of the time series: as many are kept
  // (numbered from 1).
  if (control.cont_rafts)
    report_cut(names.cont_name, cut_after(names.cont_name, time_cut.kept, [](std::string_view, long long i) {
                 // With 120 rows kept, index 119 has label 120 and stays, while index 120 has
                 // label 121 and starts the cut.
                 return std::optional<long long>(i + 1);
               }), "row", "row", r);
  if (contstuff.fourier_coeff)
    report_cut(names.corr_name, cut_after(names.corr_name, step, block_step), "block", "step", r);
  // The basalt profile: one row per frame, led by the frame number.
  const std::string basalt = basalt_profile_name(io.output_file_stem);
  // cut_after ends the run on a missing file, so a profile that does not exist is passed over.
  if (io.morbprof_write && ::access(basalt.c_str(), F_OK) == 0)
    report_cut(basalt, cut_after(basalt, frame, numbered_row), "row", "frame", r);
}

void prepare_scalar_files(const scalar_file_names& names, bool continue_run, const restart_frame& restart) {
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
  // The continent test sits outside the process 0 branch so that all processes stop together.
  if (contstuff.fourier_coeff) {
    if (contstuff.ncont == 0) ORV_FAIL(collective, "Error: one must have continents to calculate correlation coefficients");
    if (control.me0) {
      if (continue_run)
        textfile::touch(names.corr_name);
      else
        textfile::start(names.corr_name, "");
    }
  }
  // Comes last, because cut_after counts a line end for each line, and the unfinished rows have to
  // be gone by then.
  if (continue_run && control.me0) cut_history(names, restart);
}

}  // namespace orv
