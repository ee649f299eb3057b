// The scalar text files of a run: their names, their preparation before the
// time loop, and the checked ways in which process 0 opens them.
//
// Every file is opened, written and closed within one call, so it is
// complete on disk after every step or frame. A failure to open, write or
// close ends the run with the file name and the system's reason.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// Longest name of a scalar text file.
constexpr int scalar_file_name_len = 100;

// Names of the scalar text files: the output stem followed by a suffix.
struct scalar_file_names {
  std::string time_name;        // "_time.dat"
  std::string rprof_name;       // "_rprof.dat"
  std::string refstat_name;     // "_refstat.dat"
  std::string cont_name;        // "_cont.dat"
  std::string plates_name;      // "_plates_analyse.dat"
  std::string torpol_name;      // "_torpol.dat"
  std::string corr_name;        // "_correlation.dat"
  std::string stratified_name;  // "_stratified.dat"
};

// One such name: the stem (trailing blanks removed) followed by `suffix`. A
// name longer than scalar_file_name_len characters ends the run (every
// process meets it alike): cutting it could let two files share one name.
std::string scalar_file_name(const std::string& stem, const std::string& suffix);

// Builds the names from the stem (trailing blanks removed). A stem so long
// that a name would exceed scalar_file_name_len characters ends the run:
// cutting the names would let two files share one name.
scalar_file_names make_scalar_file_names(const std::string& stem);

// The frame a continued run starts from: its step and its number.
struct restart_frame {
  int istep = 0;
  int inum = 0;
};

// Prepares the scalar files before the time loop; called by every process,
// files are touched by process 0 only. In this order:
//  - continued run: "_time.dat" and "_rprof.dat" must exist and keep their
//    content up to their last complete row; fresh run: "_time.dat" is created with its header (an existing
//    file ends the run unless overwrite_old_files is on, which starts it
//    anew) and "_rprof.dat" is started with one empty line;
//  - with plates_analyse: "_plates_analyse.dat" and "_torpol.dat";
//  - with cont_rafts: "_cont.dat";
//  - with fourier_coeff: without continents the run ends with "Error: one
//    must have continents to calculate correlation coefficients"; else
//    "_correlation.dat".
// On a fresh run the files that the run appends to ("_torpol.dat",
// "_cont.dat", "_correlation.dat") start empty; on a continued run they keep
// their content up to their last complete row (and are created empty when
// missing).
// A continued run then cuts every file it appends to back to the rows of
// the steps up to that of `restart`, the frame it continues from, so that
// the steps it computes again appear once (see cut_history).
void prepare_scalar_files(const scalar_file_names& names, bool continue_run, const restart_frame& restart = {});

// The cut of a continued run, on process 0: "_time.dat" keeps its header
// and the rows up to the restart step; "_rprof.dat" and "_correlation.dat"
// the blocks up to it; "_plates_analyse.dat" its header and the rows up to
// it; "_torpol.dat" one row for each frame up to the restart frame;
// "_cont.dat", which holds a row wherever the time series does, as many rows
// as the time series keeps; "_BasaltDepthTime.dat" (with morbprof_write)
// the rows of the frames up to the restart frame. Files of features the run
// does not have are left alone. Each file that loses rows gets one line on
// the console naming it and the rows dropped.
void cut_history(const scalar_file_names& names, const restart_frame& restart);

// The checked file operations used for the scalar files.
namespace textfile {
// Ends the run unless `name` exists (an open of an existing file).
void require(const std::string& name);
// Creates `name` empty when missing; an existing file keeps its content.
void touch(const std::string& name);
// A file that a continued run appends to and that ends in a cut row (the
// last append of an earlier run was cut short) loses that cut row, with a
// warning, so that the next row is not glued onto it.
void drop_cut_row(const std::string& name);
// What cut_after dropped: how many rows, and the labels of the first and
// last of them; and how many labelled rows were kept.
struct dropped_rows {
  long long count = 0;
  long long first = 0, last = 0;
  long long kept = 0;
};
// The label of a line of a file of rows (the line's text and its number
// from 0): the step, frame or index that orders the row it starts, or
// nothing for a line that belongs to the row before it (a header, the body
// of a block).
using row_label = std::function<std::optional<long long>(std::string_view line, long long index)>;
// Cuts `name` before its first row whose label exceeds `last`: that row and
// everything after it go.
dropped_rows cut_after(const std::string& name, long long last, const row_label& label);
// The leading integer of a line (after blanks), if it has one followed by a
// blank or the line end.
std::optional<long long> leading_integer(std::string_view line);
// Creates `name` holding `text`; an existing file is truncated first.
void start(const std::string& name, std::string_view text);
// Creates `name` holding `text`; an existing file ends the run.
void create_new(const std::string& name, std::string_view text);
// Appends `text` to the existing file `name`; a missing file ends the run.
void append(const std::string& name, std::string_view text);
// Replaces the content of `name` by `text` (written under a temporary name
// and renamed, so the file never holds a partial state).
void replace(const std::string& name, std::string_view text);
}  // namespace textfile

}  // namespace orv
