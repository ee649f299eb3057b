// Binary tracer files: every tracer of one frame, named by the output stem,
// "_tra" and the frame number. Header of the version written (W = word
// size, 4 bytes, or 8 in a +8000 file):
//   magic 200 + nbtot (+8000), aspect ratio x and y, step, time,
//   ntracervar, tracers per block (nbtot words), ideal tracer mass,
//   geometry (0 Cartesian, 1 cylindrical, 2 spherical), core radius (only
//   for geometry 1 and 2), the ntracervar slot names as 16 raw bytes each,
//   the number of trace elements and their outgassed amounts;
// then the records: block by block, within a block the processes in node
// order (block, z, y, x coordinate, x fastest), each process's tracers in
// store order, each record as its ntracervar values.
#pragma once

#include <array>
#include <string>

#include "tracers/tracer_store.hpp"

namespace orv {

// Name of the tracer file of frame inum.
std::string tracer_file_name(const std::string& name_stem, int inum);

// Writes the tracer file of frame inum, collectively: process 0 gathers the
// records and writes the file under a temporary name that becomes the real
// one when it is complete. ntrg must be current.
void write_tracers(const TracerStore& ts, const std::string& name_stem, int inum, int istep, double time);

// What read_tracers returns of the file: the writing run's aspect ratios,
// the step and the time of the frame.
struct TracerFileFrame {
  std::array<double, 2> asp_in{0, 0};
  int istep = 0;
  double time = 0;
  double ideal_mass = 0;  // the file's ideal tracer mass, scaled to the running domain
};

// Reads the tracer file of frame inum (any version 0 to 2, 4- or 8-byte
// words, either byte order) into the store, collectively: process 0 reads,
// every process keeps the tracers that lie in its sub-block. Slots are
// matched by name when the file's layout differs from the running one
// (missing slots take the defaults). The ideal tracer mass returned is the
// file's, scaled by the ratio of the running aspect ratios asp_ratio to the
// file's; the outgassed amounts of a file with trace elements go to the
// store's budget.
// Positions are stored in single precision: one rounded just outside the
// domain (within 1e-6 of its width or depth) is put back on the side.
// The store grows when the file needs more room. A file whose header is
// inconsistent or that is shorter than its header says, or from which
// fewer tracers are kept than it holds inside the running domain, ends the
// run with the file named.
TracerFileFrame read_tracers(TracerStore& ts, const std::string& name_stem, int inum,
                             const std::array<double, 2>& asp_ratio);

}  // namespace orv
