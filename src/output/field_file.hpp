// Binary field files: one field of one frame for the whole domain, a header
// that describes the grid, the process layout, the time and a few global
// scalars, then every process's sub-block in node-table order. The files
// are the system's restart data and its main output.
//
// Kinds, by the magic number (first word; +8000 when every word is 8 bytes):
//   9    scalar field, one value per cell, nztot layers
//   409  four values per point (vx, vy, vz, p), values divided by a scale
//        word; blocks carry the plus-side faces in x and y
//   109  one to three surface fields in place of the layers
// Older versions 1-8 (and three-value files, 301-309) are read only.
//
// Header of a version-9 file, word by word (W = word size):
//   magic, nxtot, nytot, nztot (number of fields in a 109 file), nbtot,
//   aspect ratio x and y, processes nnx, nny, nnz (1 in a 109 file), nnb,
//   z table of 2*nztot+1 heights (wall 0, centre 0, wall 1, ..., wall
//   nztot; fixed dummy values in a 109 file), core radius (-1 in Cartesian
//   geometry), step, time, erupted total (the run's melt budget), bottom
//   temperature, nxtot x and nytot y cell-centre positions, nztot centre
//   heights (field numbers in a 109 file), and in a 409 file the scale word.
// Data: for block coordinate, then z, y and x process coordinate (x
// fastest), the block of the process found there in the node table: local
// block, z, y, x (x fastest), interior points only; a 409 file has the four
// values of a point together and x, y running over nxpn+1, nypn+1 points;
// a 109 file takes only processes with z coordinate 0, ordered local block,
// field, y, x.
#pragma once

#include <cstdint>
#include <string>

#include "base/farray.hpp"

namespace orv {

// Name of a numbered file: the stem and the suffix without trailing blanks,
// then the five-digit frame number. A frame number outside 0..99999 or a
// name longer than 99 characters ends the run (no silent collision).
std::string numbered_file_name(const std::string& name_stem, const std::string& cen, int inum);

// The dummy z table of a file of nfields surface fields (2*nfields+1 values).
const double* surface_z_table(int nfields);

// Writes one field file, collectively over the finest grid's mesh; process
// 0 gathers the blocks and writes the file under a temporary name that
// becomes the real one when the file is complete. `a` is
// (-1:nx+xyghost, -1:ny+xyghost, -1:nz, 1:nb, 1:nvalin) for a scalar (nvalin
// 1) or four-value (nvalin 4, xyghost 1) field with nzin = nz, or
// (-1:nx, -1:ny, 0:0, 1:nb, 1:nvalin) for nvalin surface fields with
// nzin = -1; nx, ny, nz, nb are the finest grid's local sizes. The header
// carries the step, the time, the erupted total `erupta` and the bottom
// wall temperature in force, bott_val.
void write_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 5> a,
                 double ascale, int xyghost, int nzin, int nvalin, int istep, double time, double erupta,
                 double bott_val);

// A scalar field (-1:nx, -1:ny, -1:nz, 1:nb).
void write_scalar_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 4> a,
                        int istep, double time, double erupta, double bott_val);

// A velocity-pressure field (-1:nx+1, -1:ny+1, -1:nz, 1:nb, 1:4), every
// value divided by ascale.
void write_vector_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 5> a,
                        double ascale, int istep, double time, double erupta, double bott_val);

// nfields (1 to 3) surface fields given as (1:nfields, -1:nx, -1:ny, 1:nb),
// field index fastest.
void write_2d_fields(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 4> a,
                     int istep, double time, double erupta, double bott_val, int nfields);

}  // namespace orv
