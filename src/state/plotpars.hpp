// Run-wide record `plotpars`: the keys of parameter group plot, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

// Holds the plot settings as plain values: text for a file stem, image type and colours, a pixel
// count, a slice position and one switch per plot. Nothing here computes or checks anything. Until
// start-up code fills the record, every switch is off, the numbers are zero and the strings are
// empty, and no values are derived from the keys.
struct plotpars_t {
  std::string plot_file_stem;
  int npix = 0;
  bool dots = false;
  bool auto_t_scale = false;
  double z_xyslice = 0.0;
  bool t_superadiabatic = false;
  bool t_plot = false;
  bool v_plot = false;
  bool p_plot = false;
  bool eta_plot = false;
  bool rho_plot = false;
  bool c_plot = false;
  bool f_plot = false;
  bool pd_plot = false;
  bool dt_plot = false;
  bool vm_plot = false;
  bool stress_plot = false;
  bool edot_plot = false;
  bool g_plot = false;
  bool tra_plot = false;
  bool vd_plot = false;
  bool air_plot = false;
  bool oxides_plot = false;
  bool hpe_plot = false;
  bool water_plot = false;
  bool carbon_plot = false;
  bool nitrogen_plot = false;
  bool k_ar_plot = false;
  bool sm_nd_plot = false;
  bool u_th_pb_he_plot = false;
  bool vacuum_plot = false;
  bool primordial_plot = false;
  bool rhs_plot = false;
  bool bs_plot = false;
  bool hz_plot = false;
  bool cc_plot = false;
  bool tcond_plot = false;
  bool cp_plot = false;
  bool expan_plot = false;
  bool grainsize_plot = false;
  bool age_plot = false;
  bool nmelt_plot = false;
  bool strain_plot = false;
  bool ph_plot = false;
  bool lyap_plot = false;
  bool residue_plot = false;
  bool trapercell_plot = false;
  std::string imgtype;
  bool nrc_plot = false;
  // Indexed from 1 to 3, not from 0, as the range sets the bounds.
  FArray<std::string, 1> palettes{Range{1, 3}};
  std::string background_colour;
  // derived
};

// Makes plotpars a const reference, so filling a key needs writable(plotpars) from the start-up
// header.
ORV_SETTINGS_RECORD(plotpars_t, plotpars);

}  // namespace orv
