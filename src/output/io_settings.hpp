// Run-wide settings of file input and output: the reconciliation of the
// output switches with the run's physics, the search for the frame a
// continued run starts from, and the output switches this build cannot
// serve yet.
#pragma once

#include <string>

#include "state/geominfo.hpp"

namespace orv {

// HDF5 output is not part of this system.
bool hdf_present();

// Chooses the binary file layer for input and output and clears every
// output switch whose physics is off in this run (g_write implies
// topo_write). Runs twice at start-up: before the initial fields, which
// read through the input layer, and at its end, when the set-up and the
// initial fields have settled the features; the run then keeps the
// switches as they are. Repeating it changes nothing unless a switch it
// tests has changed.
void check_io();

// The input-format part of check_io alone: without HDF support frames and
// tracers are read from the binary files (use_old_input). The
// post-processor needs it before its tracers are read.
void choose_input_layer();

// An output key whose value cannot work ("save_file_framestep" 0, the
// divisor of the rule that spares every n-th frame from deletion), as the
// error that ends the run at start-up; empty when all are sound.
std::string io_option_error();

// The highest frame number whose temperature file (stem, "_t", five-digit
// frame number) exists, or -1. Process 0 looks, every process receives the
// result. Collective over g's mesh.
int ifile_search(const std::string& name_stem, const geominfo& g);

}  // namespace orv
