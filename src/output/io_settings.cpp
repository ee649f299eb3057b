/*
 * Fits the output switches to what the run computes, selects the file layer, checks two settings
 * and finds the highest frame number on disk. check_io and choose_input_layer change the global io
 * state in place, so control, tracerstuff and the other settings they consult must be final by
 * then. write_frame later relies on the result.
 */
#include "output/io_settings.hpp"

#include <filesystem>

#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/io.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {

bool hdf_present() { return false; }

void choose_input_layer() {
  // The qualifier is needed: a plain io here would name the reference being declared.
  auto& io = writable(orv::io);
  if (!hdf_present()) {
    io.use_old_input = true;
    io.use_hdf_input = false;
  }
}

void check_io() {
  io_t& o = writable(io);
  const control_t& c = control;
  const tracerstuff_t& t = tracerstuff;
  if (!hdf_present()) {
    o.use_old_output = true;
    o.use_hdf_output = false;
  }
  choose_input_layer();
  // Can clear a switch but never set one, so output that was not asked for stays off.
  auto keep = [](bool& sw, bool cond) { sw = sw && cond; };
  const bool comp = c.composition || c.tracers;
  keep(o.ph_write, c.phase_changes);
  keep(o.eta_write, !viscostuff.const_eta);
  keep(o.crust_write, comp && t.basalt_harzburgite);
  keep(o.bs_write, comp && t.basalt_harzburgite);
  keep(o.hz_write, comp && t.basalt_harzburgite);
  keep(o.c_write, comp);
  keep(o.cc_write, comp && t.continental_crust);
  keep(o.air_write, comp && bcs.air_layer);
  keep(o.primordial_write, c.tracers && t.primordial_layer);
  keep(o.oxides_write, c.tracers && t.oxides_compositions);
  keep(o.metal_write, c.tracers && t.metal);
  keep(o.hpe_write, c.tracers && t.traceelement_hpe);
  keep(o.water_write, c.tracers && t.traceelement_water);
  keep(o.k_ar_write, c.tracers && t.traceelement_k_ar);
  keep(o.sm_nd_write, c.tracers && t.traceelement_sm_nd);
  keep(o.u_th_pb_he_write, c.tracers && t.traceelement_u_th_pb_he);
  keep(o.carbon_write, c.tracers && t.traceelement_carbon);
  keep(o.nitrogen_write, c.tracers && t.traceelement_nitrogen);
  keep(o.grainsize_write, c.tracers && t.track_grainsize);
  keep(o.f_write, c.melting);
  keep(o.vm_write, c.melting);
  keep(o.age_write, c.melting && t.tracers_timemelt);
  keep(o.nmelt_write, c.melting && t.tracers_timemelt);
  keep(o.agesurf_write, c.tracers && t.tracers_surfage);
  keep(o.tra_write, c.tracers);
  keep(o.trapercell_write, c.tracers);
  keep(o.morbprof_write, c.tracers);
  keep(o.torpol_write, c.plates_analyse);
  keep(o.svel_write, refstat.perplex_properties);
  keep(o.pvel_write, refstat.perplex_properties);
  keep(o.bvel_write, refstat.perplex_properties);
  keep(o.cont_write, c.cont_tracers);
  // The poloidal potential would come from a Poisson solve that no run
  // performs, so its switch is always cleared and no "_w" file is written.
  o.w_write = false;
  const viscostuff_t& v = viscostuff;
  // Needs diffusion creep and at least one other mechanism; diffusion creep alone clears the
  // switch.
  keep(o.rheo_write, v.diffusion_creep && (v.dislocation_creep || v.plasticity));
  // The one switch that can be turned on here: write_frame computes the geoid inside its
  // topography branch, so a geoid request brings the _cs file with it.
  o.topo_write = o.topo_write || o.g_write;
}

std::string io_option_error() {
  if (io.save_file_framestep == 0) return "ERROR: save_file_framestep must not be 0";
  // The kernels start at degree 1: lmax 0 would compute nothing.
  if (control.geoid_kernel_mode && io.lmax < 1) return "ERROR: geoid_kernel_mode needs lmax of at least 1";
  return "";
}

// Collective: process 0 scans the directory and the others wait for its broadcast. Returns -1 when
// no frame is found.
int ifile_search(const std::string& name_stem, const geominfo& g) {
  int found = -1;
  if (g.me == 0) {
    namespace fs = std::filesystem;
    std::string stem = name_stem;
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    const fs::path p(stem);
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const std::string prefix = p.filename().string() + "_t";
    // With an error code, a missing or unreadable directory ends the loop instead of throwing.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // For stem out/run the prefix is run_t, so run_t00012 (5 + 5 characters) passes and gives
      // 12, while run_tra00012 is too long. The fixed five digits also keep frame at 99999 or
      // less.
      if (name.size() != prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0) continue;
      int frame = 0;
      bool digits = true;
      for (std::size_t k = prefix.size(); k < name.size(); ++k) {
        if (name[k] < '0' || name[k] > '9') {
          digits = false;
          break;
        }
        frame = frame * 10 + (name[k] - '0');
      }
      if (!digits) continue;
      // Kept apart from ec, so that a failed check skips this entry without ending the scan.
      std::error_code fe;
      if (!fs::is_regular_file(it->path(), fe)) continue;
      if (frame > found) found = frame;
    }
  }
  ibroadcast(&found, 1, g);
  return found;
}

}  // namespace orv
