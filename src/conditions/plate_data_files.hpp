// Plate data prepared outside the model as text grids on the model's own
// horizontal grid: the imposed surface velocity per age step, the plate
// identity per age step (to locate the subduction fault), and one
// plate-identity grid "gridPID_NE.xy" from which the initial temperature is
// built. Every process reads the whole file itself; no communication.
//
// Each file starts with a line "nx ny" that must equal nxtot and nytot,
// followed by one record per line for every column including the ghost
// ring: two velocities "vx vy" (x index outer, y inner) or one plate number
// (y outer, x inner). Numbers are separated by blanks or commas. A missing
// file, a record with too few or too many numbers, a value that is not a
// number and a file that ends early are refused with the file's name and
// line.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// What the per-age readers keep between calls.
struct plate_file_state {
  int velocity_step = -99;  // age step of the last velocity file read
  int plateid_step = -99;   // age step of the last plate-identity file read
  FArray<double, 2> plateid;  // (-1:nxtot, -1:nytot) plate numbers of that file
};

// Age step of the model time: age = vbc_file_start_myr - time in Myr, then
// int(interval) * int(age / interval), both truncated toward zero.
int plate_age_step(double time);

// Name of the file of age step t: the trimmed stem, the five-digit step and
// ".txt", cut to 100 characters.
std::string plate_file_name(const std::string& stem, int t);

// Reads the surface-velocity file of the current age step into block 1 of
// w.vplates when the step differs from the one read last.
void readpannorvelocityfile_age(double time, plate_file_state& st, WallValues& w);

// For every x index -1..nxtot, the y position of the subduction fault: the
// centre of the last cell before plate 901 when going up in y, from the
// plate-identity file of the current age step (read again when the step
// changed). yfault has bounds -1..nxtot.
void pannorfindfault2d(const FView<double, 1>& yfault, double time, plate_file_state& st);

// Fills the temperature field (scalar layout, kelvin) from "gridPID_NE.xy":
// a linear continental lid under plate 301, half-space cooling of sea floor
// of age ocean_age elsewhere, 1600 K below.
void readpannortemperaturefield(const FView<double, 4>& temp, int nx, int ny, int nz, int nb);

}  // namespace orv
