// The time series "_time.dat": one header line written when a fresh run
// creates the file, then one row per pass of the time loop with the step,
// the model time and the global diagnostics.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/diagnostics.hpp"

namespace orv {

// The header line (with its line end): the columns of a run with or without
// the atmosphere model. The three stratified-core columns have no names.
std::string time_series_header(bool atmosphere);

// One row (with its line end): the step in 8 columns, then every value in
// 15 columns of scientific form with 7 decimals. Ten atmosphere columns
// follow with the atmosphere model, and three core columns with the
// stratified core.
std::string time_series_row(int istep, double total_time, const step_diagnostics& d, const time_row_state& x);

// Creates the file at the start of a fresh run, with its header; a file of
// that name ends the run unless `overwrite` (overwrite_old_files), which
// starts it anew. A continued run only checks that the file exists.
void start_time_series(const std::string& time_name, bool continue_run, bool overwrite);

// Appends one row to the existing file (a missing file ends the run).
void append_time_row(const std::string& time_name, const std::string& row);

// The step and model time of each row of the time series `time_name`, in
// file order (process 0); nothing when the file cannot be opened. Lines
// that do not begin with two numbers (the header) are passed over.
struct time_row_stamp {
  long long istep = 0;
  double time = 0;
};
std::optional<std::vector<time_row_stamp>> read_time_stamps(const std::string& time_name);

// The outgassed amount of the trace element at tracer-record slot `pos`
// (entry pos - te1pos + 1 of the budget's outgassed_amount); 0 without a
// budget or while the tracer chemistry has no such entry.
double outgassed_at(const TracerBudget* budget, int pos);

}  // namespace orv
