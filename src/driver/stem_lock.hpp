// The locks that give one writer at a time the use of the names of its
// files: two runs (or a run and the post-processor) writing under one name
// would interleave their rows and overwrite each other's files.
#pragma once

#include <string>
#include <vector>

namespace orv {

// Some logical key of group plot that ends in "_plot" is on: the simulation
// draws images under plot_file_stem.
bool image_switch_on();

// Name of the lock file of a stem: "<stem>.lock".
std::string stem_lock_name(const std::string& stem);

// Opens (creating it when missing) the lock file of `stem` and takes an
// exclusive advisory lock on it without waiting; the lock is held until the
// process ends, so a killed run leaves no lock behind (the file may stay; the
// lock, not the file, decides). A stem this process already holds is not
// locked again. Returns an empty string on success, or the message that
// ends the run: the stem is in use by another run, or the lock file cannot
// be opened.
std::string lock_output_stem(const std::string& stem);

// The stems under which a writer with the parameters as read writes files
// in its folder, each once: the output stem (every scalar, frame and tracer
// file, the parameter echo, the reference-state table); for the simulation
// also the image stem plot_file_stem when an image switch is on; and the
// fixed names of the grain-size calibration files and the felsic-source
// point files when their switches are on.
std::vector<std::string> written_stems(bool simulation);

// Start-up step, collective: process 0 takes the lock of every stem of
// written_stems before any output file is opened; when it cannot, it lets go
// of the locks it took (removing the lock files it created) and every
// process stops with its message.
void claim_output_stems(bool simulation);

}  // namespace orv
