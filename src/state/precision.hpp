// Run-wide record `precision`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"

namespace orv {

struct precision_t {
  bool write_32bit_precision = false;  // key of group ioin
  // derived
  // Byte widths of the program's own reals and integers (64-bit reals,
  // 32-bit integers throughout).
  int rlen = 8;
  int ilen = 4;
  // Byte widths of reals and integers written to files.
  int outputrlen = 4;
  int outputilen = 4;
  // Byte widths and byte order of the file being read; each reader sets them.
  int inputrlen = 4;
  int inputilen = 4;
  bool byte_reverse = false;
};

inline precision_t precision;

}  // namespace orv
