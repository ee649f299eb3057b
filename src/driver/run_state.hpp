// Run state of the main program: the step and time counters, the values the
// time loop carries from one pass to the next, the names of the scalar text
// files, the unit labels of the console reports, the per-step diagnostics
// and the values of one frame. One copy per process, owned by the main
// program and passed by reference to the routines of the time loop.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "conditions/plate_data_files.hpp"
#include "conditions/plate_reconstruction.hpp"
#include "conditions/wall_values.hpp"
#include "driver/diagnostics.hpp"
#include "driver/plates_files.hpp"
#include "driver/scalar_files.hpp"
#include "driver/stem_lock.hpp"
#include "driver/stop_rules.hpp"
#include "material/core_state.hpp"
#include "melting/melt_budget.hpp"

namespace orv {

struct RunState {
  // Steps and time.
  int istep = 0;          // the current step
  int istep0 = 0;         // first step of this run: 0 fresh, the stored step when continued
  double total_time = 0;  // model time (seconds in dimensional runs)
  int istep_in = 0;       // step, time and bottom temperature returned by the
  double time_in = 0;     // temperature initialisation
  double bott_in = 0;
  int inum0 = 0;  // frame number found on a continued run, 0 otherwise
  int inum = 0;   // number of the next frame (files, images, reports)

  // Frame cadence: step and model time of the last frame.
  int istep_lastwrite = 0;
  double time_lastwrite = 0;

  // Time step of the current pass (0 on a first pass) and its limits.
  double dt = 0;
  double dt_diff = 0;  // diffusive limit
  double dt_adv = 0;   // advective limit
  bool dt_first_call = true;  // the time-step rule has not run yet (no doubling cap on its first step)

  // Heat budget.
  double ftop = 0, fbot = 0;  // mean heat flux through the top and the bottom
  double h_cool = 0;          // cooling heat loss of the last conduction step

  // Water and surface-pressure budget of the atmosphere model.
  double fw = 0, psurf = 0, dmh2o = 0, dmh2o_total = 0;
  double mh2o_total = 0, mh2o_mantle = 0, mh2o_crust = 0;

  // Core model: inner-core radius, dynamo figure, the CMB temperature of
  // the last core step, the sensitivity the conduction step reads, the
  // stratified layer and the entropy model.
  CoreState core;

  // Melt budget: rate, heat flux and running total of the eruptions; a
  // continued run takes the total back from its frame.
  MeltBudget melt;

  // Wall values that change while the run goes on (surface maps of the top,
  // adiabatic wall terms); passed to every reader as an argument.
  WallValues walls;

  // Age steps (and plate grid) of the plate data files read last.
  plate_file_state plate_files;
  // Reconstruction age of the last plate-reconstruction update.
  platesvosk_state platesvosk;

  // Stop test.
  stop_clock_state stop_clock;
  bool time_to_stop = false;
  std::string stime;  // time of day read by the last stop test: "HHMMSS.mmm"

  double step_clock = 0;  // wall clock at the top of the current pass
  bool first = false;     // the current pass of the time loop is the run's first

  // Names of the scalar text files, and the locks on their stems.
  scalar_file_names files;
  StemLocks stem_locks;

  // Unit labels of the console reports: blank in non-dimensional runs.
  std::string vunits, punits, tunits, etaunits, densityunits, cpunits, xunits;

  // Per-step diagnostics (global values, the same on every process).
  step_diagnostics diag;

  // Values of the frame being written.
  plate_analysis plates;  // toroidal-poloidal split, mobility, plateness
  FArray<double, 2> wg{Range{1, 3}, Range{1, 2}};  // rms, min, max of horizontal (1) and vertical (2) vorticity
  FArray<double, 1> dg{Range{1, 3}};               // rms, min, max of the horizontal divergence
  double cxo = 0, cyo = 0, cvxo = 0, cvyo = 0;     // image offsets and offset velocities
  std::string units;                               // "(/s)" in dimensional runs, blank otherwise
};

}  // namespace orv
