// Accounting of the wall time spent in each kind of work and on each
// multigrid level, and the table printed at the end of the run. The table
// owns its accumulators (one set per process): a timed routine reads
// dclock() before its work and hands that reading to timing_add (or
// timing_add_level) afterwards; nothing else writes them.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

struct timing_t {
  // Slot numbers: one per kind of timed work.
  static constexpr int relax = 1;          // one relaxation sweep over all equations
  static constexpr int xside = 2;          // halo exchange
  static constexpr int tocoarse = 3;       // restriction to a coarser level
  static constexpr int tofine = 4;         // prolongation to a finer level
  static constexpr int xmomt = 5;          // relaxation of the x-momentum equation
  static constexpr int ymomt = 6;          // relaxation of the y-momentum equation
  static constexpr int zmomt = 7;          // relaxation of the z-momentum equation
  static constexpr int contt = 8;          // relaxation of the continuity equation
  static constexpr int advdift = 9;        // conduction with heating terms
  static constexpr int vee = 10;           // one multigrid cycle
  static constexpr int calcvisc = 11;      // viscosity field
  static constexpr int viscmulti = 12;     // viscosity on the coarse levels
  static constexpr int step = 13;          // one time step
  static constexpr int vbc = 14;           // velocity boundary values
  static constexpr int fwrite = 15;        // writing a field file
  static constexpr int fread = 16;         // reading a field file
  static constexpr int traadv = 17;        // tracer advection
  static constexpr int tra2c = 18;         // fields from tracers
  static constexpr int xres = 19;          // x-momentum residual
  static constexpr int yres = 20;          // y-momentum residual
  static constexpr int zres = 21;          // z-momentum residual
  static constexpr int cres = 22;          // continuity residual
  static constexpr int xmomcom = 23;       // communication of the x-momentum relaxation
  static constexpr int ymomcom = 24;       // communication of the y-momentum relaxation
  static constexpr int zmomcom = 25;       // communication of the z-momentum relaxation
  static constexpr int contcom = 26;       // communication of the continuity relaxation
  static constexpr int stencil = 27;       // building stored stencils
  static constexpr int trawrite = 28;      // writing a tracer file
  static constexpr int traread = 29;       // reading a tracer file
  static constexpr int perplexread = 30;   // reading thermodynamic tables
  static constexpr int perplexinterp = 31; // interpolating in thermodynamic tables
  static constexpr int advect = 32;        // advection of a field
  static constexpr int tralink = 33;       // linking tracers to cells
  static constexpr int ntime = 33;         // number of slots
  static constexpr int max_level = 20;     // multigrid levels 0..max_level

  FArray<double, 1> ti{Range{1, ntime}};      // accumulated wall time per slot (s)
  FArray<int, 1> nt{Range{1, ntime}};         // timed calls per slot
  FArray<double, 1> tg{Range{0, max_level}};  // accumulated wall time per multigrid level
  FArray<int, 1> ntg{Range{0, max_level}};    // timed calls per multigrid level
};

// This process's accumulated times and calls.
const timing_t& timing_totals();
// Clears every slot and level (a bench that times one solve, a test).
void timing_reset();

// Adds the time elapsed since the clock reading t0 and one call to slot
// `slot` (1..timing_t::ntime); returns the clock reading it took, for a
// section that ends at the same moment.
double timing_add(int slot, double t0);
// Adds the time from clock reading t0 to reading t1 and one call to slot
// `slot`, without reading the clock.
void timing_add_span(int slot, double t0, double t1);
// The same for multigrid level `level` (0..timing_t::max_level).
void timing_add_level(int level, double t0);
void timing_add_level_span(int level, double t0, double t1);

// Sums the times over comm_mesh of the finest grid record g and prints the
// table on process 0. Collective: every process calls it, once, at the end.
void calc_print_timing(const geominfo& g);

}  // namespace orv
