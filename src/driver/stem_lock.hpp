// The lock that gives one run at a time the use of an output stem: two runs
// writing into one stem would interleave their rows and overwrite each
// other's files.
#pragma once

#include <string>

namespace orv {

// Name of the lock file of a stem: "<stem>.lock".
std::string stem_lock_name(const std::string& stem);

// Opens (creating it when missing) the lock file of `stem` and takes an
// exclusive advisory lock on it without waiting; the lock is held until the
// process ends, so a killed run leaves no lock behind (the file may stay; the
// lock, not the file, decides). Returns an empty string on success, or the
// message that ends the run: the stem is in use by another run, or the lock
// file cannot be opened.
std::string lock_output_stem(const std::string& stem);

// Start-up step, collective: process 0 takes the lock before any output file
// is opened; when it cannot, every process stops with its message.
void claim_output_stem(const std::string& stem);

}  // namespace orv
