// Run-wide record `precision`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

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
  // The byte widths and order of a file being read belong to the file
  // (RawFile in output/raw_file.hpp).
};

ORV_SETTINGS_RECORD(precision_t, precision);

}  // namespace orv
