/*
 * Takes a run from its command line to a parameter set that is read, compared between processes
 * and echoed. A probe of the chosen file decides whether a defaults file is read first and the
 * parameter file laid over it, or the parameter file is read alone; both ways fill the same global
 * records. Faults found while reading travel upwards as message text until read_all_namelists ends
 * the run. The comparison and the echo follow the last read, since both work from the final
 * values. Nothing here assigns built-in defaults, so the records must already hold them.
 */
#include "params/read_parameters.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/console_lines.hpp"
#include "base/text.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "base/namelist.hpp"
#include "params/echo.hpp"
#include "params/param_table.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/io.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Width of the verbose search text, which leaves its line open.
constexpr std::size_t search_text_width = 40;

// One console line in free format: a blank, then the text.
void say(std::ostream& out, const std::string& text) { out << free_line(text); }

// The flags are cleared first because seekg does nothing on a stream whose fail bit is set, as a
// search that ran into the end of the file may leave it.
void rewind(std::istream& in) {
  in.clear();
  in.seekg(0, std::ios::beg);
}

std::string fault_message(const NlResult& r, const std::string& file_name) {
  return r.message + " (parameter file " + file_name + ")";
}

}  // namespace

std::ifstream open_parameter_file(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0)
    ORV_FAIL(local, "ERROR: cannot open parameter file '" + name + "': " + std::strerror(errno));
  // The plain-file test below would refuse a directory too; testing it first gives the more exact
  // reason.
  if (S_ISDIR(st.st_mode)) ORV_FAIL(local, "ERROR: cannot open parameter file '" + name + "': Is a directory");
  // A FIFO would block the open until a writer comes, a device may never
  // end: only a plain file is read.
  if (!S_ISREG(st.st_mode)) ORV_FAIL(local, "ERROR: parameter file '" + name + "' is not a regular file");
  std::ifstream in(name);
  // Still needed after stat, which succeeds on a file that the process has no permission to read.
  if (!in) ORV_FAIL(local, "ERROR: cannot open parameter file '" + name + "': " + std::strerror(errno));
  return in;
}

std::string choose_par_name(int argc, const char* const* argv, bool& truncated) {
  truncated = false;
  if (argc < 2 || argv[1] == nullptr || argv[1][0] == '-') return "par";
  std::string name = argv[1];
  // The length is tested before blanks are trimmed: an argument of 1030 bytes keeps its first 1024
  // and sets truncated, even if the rest were blanks.
  if (name.size() > static_cast<std::size_t>(par_name_len)) {
    truncated = true;
    name.resize(par_name_len);
  }
  return trimmed(name);
}

std::string empty_group_hint(const std::string& group) {
  return "A group must stand in the file even when every key keeps its default: an empty group (&" + group +
         " /) takes every default";
}

bool probe_defaults_group(std::istream& in, std::string& name) {
  std::string value = "par_defaults";
  const std::vector<NlVar> vars = {NlVar{"par_name_defaultparameters", NlType::Text, par_name_len, {}, &value}};
  const NlResult r = namelist_read(in, "default_parameters_parfile", vars);
  // A malformed group counts the same as a missing one and leaves name untouched; the caller then
  // reads the parameter file alone, with every group required.
  if (r.status != NlStatus::Ok) return false;
  name = trimmed(value);
  return true;
}

std::string check_group_names(std::istream& in, const std::string& file_name, std::ostream& out) {
  const std::vector<params::ParamGroup>& groups = params::all_groups();
  rewind(in);
  std::vector<NlGroupRef> found;
  const NlResult r = namelist_groups(in, found);
  if (r.status == NlStatus::Error) return fault_message(r, file_name);
  // Stands after the error test so that each process returns a fault of the file, while the
  // warnings come from process 0 alone.
  if (!control.me0) return {};
  std::vector<std::string> seen;
  for (const NlGroupRef& g : found) {
    const std::string where = " in parameter file " + file_name + ", line " + std::to_string(g.line);
    bool known = g.name == "default_parameters_parfile";
    for (const params::ParamGroup& pg : groups) known = known || pg.name == g.name;
    if (!known) {
      say(out, "WARNING: unknown namelist group " + g.name + where + " is ignored");
    } else if (std::find(seen.begin(), seen.end(), g.name) != seen.end()) {
      say(out, "WARNING: second copy of namelist group " + g.name + where + " is ignored (the first one counts)");
    } else {
      // Just known names are remembered, so an unknown group that occurs twice is reported as
      // unknown both times.
      seen.push_back(g.name);
    }
  }
  out.flush();
  return {};
}

std::string read_groups(std::istream& in, const std::string& file_name, bool all_required, std::ostream& out) {
  auto& control = writable(orv::control);
  const std::vector<params::ParamGroup>& groups = params::all_groups();

  if (std::string fault = check_group_names(in, file_name, out); !fault.empty()) return fault;

  rewind(in);
  // The switches come first, wherever they stand in the file, because they set the verbose and
  // quiet flags that steer the output for the other groups.
  NlResult r = namelist_read(in, groups[0].name, params::group_vars(groups[0]));
  if (r.status == NlStatus::Error) return fault_message(r, file_name);
  if (r.status == NlStatus::NotFound) {
    if (all_required) return "ERROR namelist " + groups[0].name + " not found\n" + empty_group_hint(groups[0].name);
    // Without switches in this file, me_verbose and quiet stay as they were.
  } else {
    control.me_verbose = control.verbose && control.me0;
    if (control.me_verbose) say(out, "  read namelist " + groups[0].name);
    // The test sees the layered values: verbose left on by a defaults file also overrides quiet
    // set in the parameter file. Quiet is cleared on every process, though only process 0 prints
    // the warning.
    if (control.quiet && control.verbose) {
      if (control.me_verbose) say(out, "WARNING: verbose setting overrides quiet mode");
      control.quiet = false;
    }
  }

  // A search text stays open until "  - READ" completes it; a group that is
  // skipped lets the next search text continue the same line.
  bool line_open = false;
  for (std::size_t ig = 1; ig < groups.size(); ++ig) {
    const params::ParamGroup& g = groups[ig];
    rewind(in);
    if (control.me_verbose) {
      std::string text = "  searching for namelist " + g.name + ":";
      // Pads short texts so that the "  - READ" marks line up: a four-letter group name gives 30
      // characters and gets 10 blanks. Longer texts are not cut.
      if (text.size() < search_text_width) text.resize(search_text_width, ' ');
      out << text;
      line_open = true;
    }
    r = namelist_read(in, g.name, params::group_vars(g));
    if (r.status != NlStatus::Ok) {
      // Skipping keeps the values the records already hold, which is how a group missing from the
      // parameter file falls back on the defaults file.
      if (r.status == NlStatus::NotFound && !all_required) continue;
      if (line_open) out << '\n';
      out.flush();
      if (r.status == NlStatus::Error) return fault_message(r, file_name);
      return "ERROR namelist " + g.name + " not found\n" + empty_group_hint(g.name);
    }
    if (control.me_verbose) {
      say(out, "  - READ");
      line_open = false;
    }
  }
  // Never leave the last search text open for whatever is printed next.
  if (line_open) out << '\n';
  out.flush();
  return {};
}

void read_all_namelists(const std::string& file_name, bool all_required) {
  gsyncs_start();
  // Declared outside the block so that the stream is closed before a fault ends the run.
  std::string fault;
  {
    std::ifstream in = open_parameter_file(file_name);
    fault = read_groups(in, file_name, all_required, std::cout);
  }
  // The others wait in the rank-ordered section: take them all down.
  if (!fault.empty()) ORV_FAIL(local, fault);
  gsyncs_end();
}

void read_parameter_files(int argc, const char* const* argv) {
  bool truncated = false;
  parfiles_t parfiles;
  parfiles.par_name = choose_par_name(argc, argv, truncated);
  if (truncated) console::line(console::always, "Warning, long par filename truncated");

  console::line(console::always, "Opening par file: " + parfiles.par_name);
  bool have_defaults = false;
  {
    std::ifstream in = open_parameter_file(parfiles.par_name);
    parfiles.par_name_defaultparameters = "par_defaults";
    have_defaults = probe_defaults_group(in, parfiles.par_name_defaultparameters);
  }

  if (have_defaults) {
    console::line(console::always, "Reading default parameters from: " + parfiles.par_name_defaultparameters);
    // The defaults file must contain every group; the parameter file read after it may leave
    // groups out. A key set to 3 here and to 5 there ends as 5, so the two reads must not be
    // swapped.
    read_all_namelists(parfiles.par_name_defaultparameters, true);
    console::line(console::always, " ...and changed parameters from: " + parfiles.par_name);
    read_all_namelists(parfiles.par_name, false);
  } else {
    console::line(console::always, " ..and reading parameters from it");
    read_all_namelists(parfiles.par_name, true);
  }
  parfiles.have_defaults = have_defaults;
  // Contains a reduction over all processes, so each of them has to arrive here; it waits for the
  // last read because a difference may come from either file.
  check_same_parameters(parfiles);
}

// Works on the printed form, so two values that the echo writes alike count as equal.
std::uint64_t parameter_checksum() {
  std::ostringstream text;
  print_all_namelists(text);
  // FNV-1a over the echo: every key of every group, as it was read.
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : text.str()) {
    // The cast keeps a byte above 127 from being sign-extended, which would flip the upper bits of
    // the hash as well where char is signed.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

void check_same_parameters(const parfiles_t& parfiles) {
  const std::uint64_t h = parameter_checksum();
  // Two 31-bit halves and their negations: one maximum over all processes
  // gives both the largest and the smallest value of each half.
  const int lo = static_cast<int>(h & 0x7fffffff), hi = static_cast<int>((h >> 31) & 0x7fffffff);
  // Each half fits in 31 bits, so its negation cannot overflow an int. If two processes have lo 5
  // and 9, the maxima are v[0] = 9 and v[2] = -5; 9 differs from 5, and the mismatch shows.
  int v[4] = {lo, hi, -lo, -hi};
  gihigh(v, 4, comm_global());
  if (v[0] == -v[2] && v[1] == -v[3]) return;
  std::string files = "parameter file " + parfiles.par_name;
  if (parfiles.have_defaults) files += " (with defaults file " + parfiles.par_name_defaultparameters + ")";
  // Collective, unlike the faults of reading: the reduction gives all processes the same four
  // numbers, so they reach this line together.
  ORV_FAIL(collective, "ERROR: the processes read different parameters from " + files +
             ": the file changed while the run started, or the processes see different files");
}

void write_parameter_echo() {
  if (control.me0) {
    // The file name comes from a parameter, so the echo cannot be written until reading is
    // complete.
    const std::string name = echo_file_name(io.output_file_stem);
    std::ostringstream text;
    print_all_namelists(text);
    OutFile echo(name, OutFile::Mode::create);
    echo.write(text.str());
    echo.close();
    if (control.me_verbose) console::text(console::always, text.str());
  }
  console::line(console::always, "Checking parameters");
  console::flush(console::always);
}

// Reading must come first, as it sets the output stem and the verbose flag that the echo uses. A
// fault or a mismatch between processes ends the run before the echo file is opened.
void read_parameters(int argc, const char* const* argv) {
  read_parameter_files(argc, argv);
  write_parameter_echo();
}

}  // namespace orv
