// Word lengths of the computation and of file output (record `precision`).
#pragma once

namespace orv {

// Prints the precision banner on process 0 and fixes the word lengths:
// 64-bit reals and 32-bit integers in the computation, 32-bit words in every
// file written, whatever the parameter file asked for.
void setup_precision();

}  // namespace orv
