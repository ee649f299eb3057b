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

#include <string>

#include "tracers/tracer_store.hpp"

namespace orv {

// Name of the tracer file of frame inum.
std::string tracer_file_name(const std::string& name_stem, int inum);

// Writes the tracer file of frame inum, collectively: process 0 gathers the
// records and writes the file under a temporary name that becomes the real
// one when it is complete. ntrg must be current.
void write_tracers(const TracerStore& ts, const std::string& name_stem, int inum, int istep, double time);

}  // namespace orv
