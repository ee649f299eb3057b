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

// The stem locks a program holds, owned by its main routine (the run state
// of the simulation, the post-processor's own).
class StemLocks {
 public:
  // Opens (creating it when missing) the lock file of `stem` and takes an
  // exclusive advisory lock on it without waiting; the lock is held until
  // the process ends (its descriptor is never closed, whatever becomes of
  // this object), so a killed run leaves no lock behind (the file may stay;
  // the lock, not the file, decides). A stem held here already is not
  // locked again. Returns an empty string on success, or the message that
  // ends the run: the stem is in use by another run, or the lock file
  // cannot be opened.
  std::string lock(const std::string& stem);

  // Lets go of the locks taken after the first `count`, removing the lock
  // files this process created for them.
  void release_after(std::size_t count);

  std::size_t size() const { return held_.size(); }

 private:
  // A lock held: its stem, the descriptor and whether this process created
  // the lock file.
  struct Held {
    std::string stem;
    int fd;
    bool created;
  };
  std::vector<Held> held_;
};

// The stems under which a writer with the parameters as read writes files
// in its folder, each once: the output stem (every scalar, frame and tracer
// file, the parameter echo, the reference-state table); for the simulation
// also the image stem plot_file_stem when an image switch is on; and the
// fixed names of the grain-size calibration files and the felsic-source
// point files when their switches are on.
std::vector<std::string> written_stems(bool simulation);

// Start-up step, collective: process 0 takes the lock of every stem of
// written_stems into `held` before any output file is opened; when it
// cannot, it lets go of the locks it took (removing the lock files it
// created) and every process stops with its message.
void claim_output_stems(bool simulation, StemLocks& held);

}  // namespace orv
