// Three optional text files kept by process 0 beside the radial profiles:
//  - "_correlation.dat": per frame, the Fourier coefficients of temperature
//    and of the continent distribution and their correlation per harmonic;
//  - "_cont.dat": per time-series row, the velocity and position of every
//    continental raft;
//  - "_stratified.dat": the state of the stratified-core model, replaced at
//    every frame and read back when a run is continued.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/raft_state.hpp"
#include "material/core_state.hpp"

namespace orv {

// The block of one frame (with line ends): the frame header, then for the
// harmonics k = 1 .. n one line of correlation_tc(k), coeff_a_temp(k),
// coeff_b_temp(k), coeff_a_comp(k), coeff_b_comp(k) in 1pe12.4, a NaN (the
// coefficient of a band without levels) as "absent" in 12 columns. The arrays
// run from harmonic 0, which is not written; an array that does not reach
// harmonic n ends the run.
std::string correlation_block(int istep, double total_time, int n, FView<const double, 1> correlation_tc,
                              FView<const double, 1> coeff_a_temp, FView<const double, 1> coeff_b_temp,
                              FView<const double, 1> coeff_a_comp, FView<const double, 1> coeff_b_comp);

// Process 0 appends the block of this frame (n_harmonics of contstuff
// harmonics); other processes do nothing.
void append_correlation_block(const std::string& corr_name, int istep, double total_time,
                              FView<const double, 1> correlation_tc, FView<const double, 1> coeff_a_temp,
                              FView<const double, 1> coeff_b_temp, FView<const double, 1> coeff_a_comp,
                              FView<const double, 1> coeff_b_comp);

// The line of "_cont.dat" (with its line end): the model time, then for
// every raft of `rafts` its x and y velocity and its x and y position.
std::string cont_row(double total_time, const RaftState& rafts);

// Appends the line to the existing file (process 0 calls it with the row of
// the time series).
void append_cont_row(const std::string& cont_name, double total_time, const RaftState& rafts);

// The content of "_stratified.dat" from the core state: the inner-core
// radius `r_ic` and s_core, tc_core, ts_core on one line (4(1pe15.7)), then
// the first core_nsmax values of c_core (0 where it holds none), each on a
// line of its own (1pe15.7).
std::string stratified_text(const CoreState& core);

// Process 0 replaces the file by the current state; other processes do
// nothing.
void write_stratified(const std::string& stratified_name, const CoreState& core);

// Every process reads the state back into `core` on a continued run: r_ic,
// s_core, tc_core, ts_core from the first record(s), then core_nsmax values
// of c_core from the records after them. A missing or short file, or a
// value that is not a number, ends the run with a message naming the file.
void read_stratified(const std::string& stratified_name, CoreState& core);

}  // namespace orv
