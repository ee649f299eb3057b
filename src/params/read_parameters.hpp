// The parameter step of start-up: which file to read, the optional defaults
// file layered under it, reading the 19 groups on every process one after
// another, the echo of the values read, and what ends the run on the way.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace orv {

// Longest file name taken from the command line or the defaults group.
constexpr int par_name_len = 1024;

// The files a program read its parameters from.
struct parfiles_t {
  std::string par_name = "par";                            // the parameter file
  std::string par_name_defaultparameters = "par_defaults";  // the defaults file it may name
  bool have_defaults = false;                               // the defaults file was read
};

// Opens a parameter file that must exist and be a plain file; any failure
// ends the whole run with the file name and the system's reason. Every
// process opens the file on its own, so a failure may meet only some of
// them: it aborts all.
std::ifstream open_parameter_file(const std::string& name);

// The parameter file named on the command line: none, or a first argument
// that begins with '-', gives "par"; further arguments are ignored. A name
// longer than par_name_len is cut to that length and `truncated` is set.
std::string choose_par_name(int argc, const char* const* argv, bool& truncated);

// Looks for group default_parameters_parfile in `in` from its current
// position, with every fault caught. True when the group is there and well
// formed; `name` then holds the defaults file ("par_defaults" when the group
// does not set it).
bool probe_defaults_group(std::istream& in, std::string& name);

// Reads the 19 groups from `in` into the records, each group searched from
// the beginning of the stream, with the verbose search lines of process 0
// written to `out`. Returns an empty string on success, or the message that
// must end the run: a required group that is missing, or a fault of the
// namelist syntax (`file_name` only names the file in that message).
// Warns about unknown and repeated groups first (check_group_names).
std::string read_groups(std::istream& in, const std::string& file_name, bool all_required, std::ostream& out);

// The line that follows "ERROR namelist <group> not found": how to keep
// every default of a group.
std::string empty_group_hint(const std::string& group);

// Lists the groups of the file in `in`: a fault of the file itself (an
// over-long line, a NUL byte) is returned as the message that ends the run;
// process 0 writes to `out` a WARNING naming the group, the file and the
// line for a group that is not one of the 19 (nor
// default_parameters_parfile) and for a second copy of a group.
std::string check_group_names(std::istream& in, const std::string& file_name, std::ostream& out);

// Checksum of the whole parameter set as read (the echo text).
std::uint64_t parameter_checksum();

// Compares the parameter sets of all processes (one reduction); processes
// that read different values end the run on every process with a message
// naming the files they were read from.
void check_same_parameters(const parfiles_t& parfiles);

// Reads the 19 groups of `file_name` on every process, in a rank-ordered
// section. With `all_required` a missing group ends the run; otherwise it is
// skipped. Any fault ends the whole run.
void read_all_namelists(const std::string& file_name, bool all_required);

// The reading half of the parameter step: chooses the file, probes it for a
// defaults file and reads one or both. Runs on every process.
void read_parameter_files(int argc, const char* const* argv);

// The echo half: writes "<stem>_parameters.dat" on process 0 (and to
// standard output with verbose output), then prints "Checking parameters".
void write_parameter_echo();

// The parameter step of the main program: chooses the file, probes it for a
// defaults file, reads one or both, writes the echo "<stem>_parameters.dat"
// on process 0 (and to standard output with verbose output), then prints
// "Checking parameters". Runs on every process.
void read_parameters(int argc, const char* const* argv);

}  // namespace orv
