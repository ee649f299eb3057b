// Plate analysis of a frame: toroidal-to-poloidal ratios of the flow, the
// surface mobility and the fractions of the surface that carry most of the
// deformation, reported on the console and kept in "_plates_analyse.dat";
// the toroidal and poloidal speed profiles go to "_torpol.dat".
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

struct plate_analysis {
  double vtrms = 0, vtmin = 0, vtmax = 0;  // speed of the toroidal part
  double vprms = 0, vpmin = 0, vpmax = 0;  // speed of the poloidal part
  FArray<double, 2> vtprof, vpprof;        // (1:3, 0:nztot) speed profiles (rms, minimum, maximum)
  double rtp[2] = {0, 0};                  // volume and top-layer toroidal-to-poloidal rms ratios
  double mobility = 0;                     // rms horizontal speed of the top layer over the volume rms speed
  double f80 = 0, f90 = 0;                 // surface fractions carrying 80 % and 90 % of the deformation
};

// Allocates the two profiles for levels 0 .. nztot (only runs with the
// plate analysis need them).
void allocate_plate_analysis(plate_analysis& pa, int nztot);

// Prepares the two files before the time loop (process 0): on a fresh run
// "_plates_analyse.dat" holds just its header line and "_torpol.dat" starts
// empty; a continued run keeps both (creating them empty when missing).
void start_plates_files(const std::string& plates_name, const std::string& torpol_name, bool continue_run);

// The speeds, profiles and ratios of the toroidal part `ut` and the
// poloidal part `up` of the flow (both in the velocity-pressure layout of g;
// other bounds end the run).
// A compressible run makes no split: the ratios become 0 and nothing else
// changes (`ut` and `up` are not read). Collective.
void torpol_statistics(plate_analysis& pa, FView<const double, 5> ut, FView<const double, 5> up, const geominfo& g);

// Process 0's part of the analysis (unless quiet): the mobility from the
// top-layer rms horizontal speed `vh_top` and the volume rms speed `vrms`,
// the console block and the row of "_plates_analyse.dat". Does nothing on
// other processes or with quiet.
void report_plate_analysis(plate_analysis& pa, int istep, double total_time, double vrms, double vh_top,
                           const std::string& plates_name);

// The console block (with line ends).
std::string plates_console_block(const plate_analysis& pa, double vrms, double vh_top);

// One row of "_plates_analyse.dat" (with its line end).
std::string plates_row(int istep, double total_time, const plate_analysis& pa);

// The line of "_torpol.dat" for this frame (with its line end): per layer,
// bottom to top, the height, the poloidal and the toroidal triple and their
// rms ratio.
std::string torpol_line(const plate_analysis& pa);

// Process 0 appends the line of this frame; other processes do nothing.
void append_torpol_line(const std::string& torpol_name, const plate_analysis& pa);

}  // namespace orv
