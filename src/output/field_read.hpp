// Reading a binary field file (any version 1 to 9, 4- or 8-byte words,
// either byte order) into a field of the running grid: copied when the
// file's grid is the running one, whatever the file's process layout;
// interpolated otherwise. Every size the header gives is checked against
// sane bounds and against the file's length before anything is allocated,
// so a truncated or corrupted file is refused with its name.
//
// Collective over the finest grid's mesh: process 0 reads and broadcasts,
// every process keeps what falls into its own sub-block.
#pragma once

#include <optional>
#include <string>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "output/raw_file.hpp"
#include "state/geominfo.hpp"

namespace orv {

struct field_header {
  int version = 0;
  int nval = 1;  // values per point: 1, 3 or 4
  bool surface = false;  // a set of surface fields (magic 101-109)
  int nxtot = 0, nytot = 0, nztot = 0, nbtot = 1;
  int nnx = 1, nny = 1, nnz = 1, nnb = 1;
  double asp_ratio[2] = {0, 0};
  FArray<double, 2> zi;  // (0:1, 0:nztot): wall (0) and centre (1) heights
  double rcmb = -1;
  int istep = 0;
  double time = 0;
  bool has_erupta = false;
  double erupta = 0;
  double bott = 1.0;
  bool xypside = false;  // blocks carry the plus-side faces in x and y
  double scale = 1.0;    // files of three or four values
};

// Opens the named file into `f`, recognises its word width and byte order
// (record `precision`), reads and checks its header and leaves the file
// positioned at its data. nval is the number of values per point the caller
// expects (1 or 4). Prints the header summary on process 0.
field_header fread_bin_header(const std::string& name, int nval, RawFile& f, const geominfo& g);

// Reads the file named by stem, suffix and frame number into
// a(-1:nx+xyghost, -1:ny+xyghost, -1:nz, 1:nb, 1:nval) of the finest grid,
// then refreshes its ghosts: temperature rules when `temperature`, the
// scalar rule with out_val for other scalars, the velocity rules for
// vectors. Returns the file's step, time and bottom temperature, and in
// erupta the erupted total of a file that holds one (files of version 5
// and later; erupta is left as it is otherwise). walls: the wall values in
// force, which the rules of temperature and vectors read (they must be
// given for those; other scalars need none).
void read_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 5> a, int xyghost,
                int nval, int& istep, double& time, double& bott_in, double& erupta, double out_val,
                bool temperature, const WallValues* walls);

void read_scalar_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 4> a,
                       int& istep, double& time, double& bott, double& erupta, double out_val, bool temperature,
                       const WallValues* walls = nullptr);

void read_vector_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 5> a,
                       int& istep, double& time, double& erupta, const WallValues& walls);

// The step and model time in a field file's header, read by the calling
// process alone and without a word on the console. Nothing when the file
// cannot be read, is not a field file or is older than the step word
// (versions 1 and 2).
struct field_stamp {
  int istep = 0;
  double time = 0;
};
std::optional<field_stamp> read_field_stamp(const std::string& name);

// Over the ascending values b[0], b[inc], ..., b[(n-1)*inc]: the largest
// index i with b[i*inc] < a, or -1 when a <= b[0].
int justbelowi(double a, int n, const double* b, int inc);

}  // namespace orv
