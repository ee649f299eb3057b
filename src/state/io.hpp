// Run-wide record `io`: the keys of parameter group ioin, then the values its owner derives from them.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

// Gathers a run's choices for reading and writing: the start file and frame, the output stem,
// switches for the separate outputs, formats, folders and size limits. Every switch starts false,
// so an output stays unselected until something sets it. The file-layer flags at the end follow
// from the two format strings, so those must be set first; changing a format later leaves the
// flags as they were until they are derived again.
struct io_t {
  std::string input_file;
  int input_frame = 0;
  std::string output_file_stem;
  bool t_write = false;
  bool vp_write = false;
  bool eta_write = false;
  bool c_write = false;
  bool bs_write = false;
  bool hz_write = false;
  bool air_write = false;
  bool cc_write = false;
  bool primordial_write = false;
  bool f_write = false;
  bool t_spectrum_write = false;
  bool vm_write = false;
  bool stress_write = false;
  bool g_write = false;
  bool tra_write = false;
  bool metal_write = false;
  bool vd_write = false;
  bool edot_write = false;
  bool age_write = false;
  bool agesurf_write = false;
  bool nmelt_write = false;
  bool rho_write = false;
  bool grainsize_write = false;
  bool hpe_write = false;
  bool water_write = false;
  bool k_ar_write = false;
  bool sm_nd_write = false;
  bool u_th_pb_he_write = false;
  bool oxides_write = false;
  bool ph_write = false;
  bool residue_write = false;
  bool nrho_write = false;
  bool w_write = false;
  bool delete_old_trafiles = false;
  bool delete_old_nonhdf_files = false;
  bool torpol_write = false;
  bool svel_write = false;
  bool pvel_write = false;
  bool bvel_write = false;
  bool topo_write = false;
  bool lyap_write = false;
  bool divvor_write = false;
  bool crust_write = false;
  bool cont_write = false;
  bool carbon_write = false;
  bool nitrogen_write = false;
  bool rheo_write = false;
  bool heatflux_write = false;
  bool heatflux_spectrum_write = false;
  int lmax = 0;
  bool stress_axis_write = false;
  bool tcond_write = false;
  std::string output_format;
  std::string input_format;
  bool trapercell_write = false;
  bool morbprof_write = false;
  int save_file_framestep = 0;
  bool overwrite_old_files = false;
  bool restart_from_meshed_fields_only = false;
  std::string hdf5_output_folder;
  std::string hdf5_input_folder;
  // Both size limits are int, so where int has 32 bits neither can exceed 2147483647, whatever the
  // unit.
  int maxfilesizeallowed = 0;
  int maxfilesizeallowedtra = 0;
  // derived
  std::string imode_vp = "zero";  // initial velocity-pressure mode (8 characters)
  // File layers in use, derived from output_format and input_format.
  bool use_old_output = false;
  // Stored beside use_old_output rather than as its negation, so the pair can express either
  // layer, both or neither; neither is the state before derivation.
  bool use_hdf_output = false;
  // Input has its own pair, which lets a run read through one layer and write through another.
  bool use_old_input = false;
  bool use_hdf_input = false;
};

ORV_SETTINGS_RECORD(io_t, io);

}  // namespace orv
