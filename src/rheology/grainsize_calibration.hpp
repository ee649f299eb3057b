// Start-up calibration of the creep laws for grain-size evolution: runs of
// the calibration column in three stages (dislocation creep alone, diffusion
// creep alone with grain-size evolution, both together) find the factors on
// the activation volumes of the two mechanisms, their strain-rate
// prefactors, their viscosity jumps at 660 km and a velocity scale such that
// the column's viscosity contrast across 660 km is the lower-mantle jump
// deta_p(2, 1), its viscosity at 2000 km depth is 10^23 Pa s and its
// horizontal mass flux integrates to zero.
//
// Runs on one process, without messages; it writes the phase-1 growth law
// into grainsizeparameters and numbered diagnostic files
// "gs_calibration_<n>.dat" in the working directory (created by the first
// write of a run, appended to afterwards). A failure ends the whole run.
#pragma once

#include <map>
#include <string>

#include "rheology/calibration_column.hpp"

namespace orv {

// Text written to the numbered diagnostic files, gathered during one column
// run and written at its end.
class CalibrationStreams {
 public:
  void add(int stream, const std::string& line) { pending_[stream] += line; }
  // Writes what is pending: a file's first write of the run creates it,
  // later writes append.
  void flush();
  static std::string file_name(int stream);

 private:
  std::map<int, std::string> pending_;
  std::map<int, bool> started_;
};

// Arguments of one column run.
struct GsepRun {
  ColumnSwitches sw;
  int stage = 1;
  double ftop = 0, fbot = 0;
  double vdifrescale = 0, vdisrescale = 0, etajumpdif = 0, etajumpdis = 0;  // in
  double rheoprefdiff = 0, rheoprefdisl = 0;                                // in-out
  double viscosity_jump_660_dif = 0, viscosity_jump_660_dis = 0;            // out
  bool modelfailed = false;                                                 // out
  double effective_eta_jump = 1, zeta = 1;                                  // out
};

// One column run (it overwrites rheopref for its own use).
void gsep(GsepRun& run, CalibrationStreams& streams);

struct CalibrationResult {
  double zeta = 0;
  double rheoloc[2] = {0, 0};  // diffusion, dislocation prefactor
  double vdifrescale = 0, vdisrescale = 0;
  double viscosity_jump_660_dif = 0, viscosity_jump_660_dis = 0;
};

CalibrationResult find_v_eta0_compatible_with_gs_evolution();

// Scan of one stage: rescale factor, effective contrast, prefactor and jump
// multiplier per run. Interpolates, in log space, the entry pair whose
// contrasts bracket `target` (the last such pair); a target outside the
// scanned contrasts ends the run naming it.
struct ScanEntry {
  double rescale, contrast, prefactor, jump;
};
ScanEntry interpolate_scan(const ScanEntry* entries, int n, double target);

// Temperature, density, creep layers, transition distances, travel times
// and start grain size of the column.
void setup_calibration_column(CalibrationColumn& c);

// Helpers of the column run, exposed for the tests.
void add_visco_jump_in_prof(CalibrationColumn& c, double jump_dif, double jump_dis, int stage);
void newzeta(double& zeta, double& zetamin, double& zetamax, double& velintegral);

}  // namespace orv
