#include "driver/initial_fields.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "conditions/continental_rafts.hpp"
#include "initial/init_composition.hpp"
#include "initial/init_temp.hpp"
#include "initial/init_vp.hpp"
#include "conditions/sidesbcs.hpp"
#include "driver/corr_cont_core_files.hpp"
#include "driver/stop_rules.hpp"
#include "driver/time_series.hpp"
#include "material/core_evolution.hpp"
#include "material/density.hpp"
#include "melting/initial_melt.hpp"
#include "output/field_file.hpp"
#include "output/field_read.hpp"
#include "output/io_settings.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/contstuff.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/init_tracers.hpp"
#include "tracers/tracers_to_fields.hpp"
#include "tracers/tracer_temperature.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// How the frame stamped `s` departs from the time series `rows` (empty when
// it matches): the row of its step, the first row at or past that step,
// must hold its time to the rounding of the frame's single-precision time
// (and of the row's eight digits).
std::string frame_mismatch(const field_stamp& s, const std::vector<time_row_stamp>& rows,
                           const std::string& time_name) {
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const time_row_stamp& r) { return r.istep >= s.istep; });
  if (row == rows.end() || row->istep != s.istep) {
    std::string why = time_name + " has no row of step " + std::to_string(s.istep);
    return rows.empty() ? why + " (no row at all)" : why + " (its last row is step " + std::to_string(rows.back().istep) + ")";
  }
  if (std::fabs(row->time - s.time) > 1e-6 * std::fmax(std::fabs(row->time), std::fabs(s.time)))
    return time_name + " has time " + real_text(row->time) + " at step " + std::to_string(s.istep) + ", the frame " +
           real_text(s.time);
  return "";
}

// The frame a continued run starts from is its own run's: process 0 checks
// the frame `found` by the search against the run's time series. A frame
// whose step has no row there, or whose time differs from that row's, was
// left in the folder by an earlier run: the run continues from the newest
// frame that matches the time series, with a line naming both frames, or,
// when none does, stops with a line naming the frame and what to remove.
// A time series or a frame header that cannot be read leaves `found` as it
// is (their readers report what is wrong). Collective.
int own_frame(int found, const std::string& stem, const std::string& time_name, const geominfo& g) {
  int chosen = found;
  std::string refusal;
  if (g.me == 0) {
    const std::optional<std::vector<time_row_stamp>> rows = read_time_stamps(time_name);
    auto stamp = [&](int f) { return read_field_stamp(numbered_file_name(stem, "_t", f)); };
    const std::optional<field_stamp> top = rows ? stamp(found) : std::nullopt;
    const std::string why = top ? frame_mismatch(*top, *rows, time_name) : std::string();
    if (!why.empty()) {
      chosen = -1;
      for (int f = found - 1; f >= 0 && chosen < 0; --f) {
        const std::optional<field_stamp> s = stamp(f);
        if (s && frame_mismatch(*s, *rows, time_name).empty()) chosen = f;
      }
      const std::string frame = "frame " + std::to_string(found) + " (step " + std::to_string(top->istep) + ")";
      if (chosen >= 0) {
        const std::string earlier = chosen + 1 == found ? "frame " + std::to_string(found)
                                                        : "frames " + std::to_string(chosen + 1) + " to " +
                                                              std::to_string(found);
        console::line(console::always,
                      "  WARNING: " + frame + " is not this run's: " + why + "; continuing from frame " +
                          std::to_string(chosen) + " (step " + std::to_string(stamp(chosen)->istep) +
                          "), the newest frame of this run. The files of " + earlier + " are an earlier run's");
      } else {
        refusal = "ERROR: " + frame + " is not this run's: " + why + ", and no earlier frame of " + trimmed(stem) +
                  " matches " + time_name + ". Remove the frame files of the earlier run (frames up to " +
                  std::to_string(found) + ") or switch try_continue off";
      }
    }
  }
  if (root_refuses(refusal)) ORV_FAIL(collective, refusal);
  ibroadcast(&chosen, 1, g);
  return chosen;
}

// A continued run: the last frame written under the output stem, and the
// settings that make every initialiser read its field from it.
void continue_from_last_frame(RunState& rs) {
  auto& comppars = writable(orv::comppars);
  auto& init = writable(orv::init);
  auto& io = writable(orv::io);
  auto& tracerstuff = writable(orv::tracerstuff);
  auto& viscostuff = writable(orv::viscostuff);
  console::line(console::always, "  Searching for continuation file (old format)");
  const int found = ifile_search(io.output_file_stem, grid.gl);
  if (found < 0) {
    console::line(console::always, "    not found - starting run from scratch");
    return;
  }
  console::line(console::always, "    found - frame number ", found);
  const int own = own_frame(found, io.output_file_stem, rs.files.time_name, grid.gl);
  rs.inum0 = own;
  init.continue_run = true;
  init.imode_t = "read";
  if (control.tracers) {
    tracerstuff.imode_tra = "read";
  } else {
    comppars.imode_comp = "read";
    set_continued_melt_mode();
  }
  if (viscostuff.plasticity) io.imode_vp = "read";
  io.input_file = io.output_file_stem;
  io.input_frame = own;
}

}  // namespace

void set_continued_melt_mode() {
  auto& meltstuff = writable(orv::meltstuff);
  // Melt that erupts at once is not carried in the frames: start it anew.
  if (meltstuff.erupt_mode.starts_with("immediate")) {
    meltstuff.imode_melt = "random";
    meltstuff.amp_melt = 0;
  } else {
    meltstuff.imode_melt = "read";
  }
}

void initial_fields(RunState& rs, FieldArrays& f, TracerStore& ts) {
  auto& init = writable(orv::init);
  const int nx = grid.gl.nxpn, ny = grid.gl.nypn, nz = grid.gl.nzpn, nb = grid.gl.nbpn;

  init.continue_run = false;
  rs.inum0 = 0;
  rs.istep0 = 0;
  rs.total_time = 0;

  // A continued run takes its fields from the last complete frame of an
  // earlier run under the same stem.
  if (control.try_continue) continue_from_last_frame(rs);

  init_tracers(ts);

  if (control.tracers && !control.wqn_bm) {
    // Composition and melt come from the tracers, with the reference
    // density as cell mass. (The tracer benchmark's one tracer has no
    // mass: nothing to average, and its analytic flow needs no fields.)
    calc_dens(f.rho, f.temp, f.comp, f.fmelt, nx, ny, nz, nb, 1);
    tracers_to_cf(ts, f.comp, f.fmelt, f.rho, nx, ny, nz, nb, tracerstuff.ctr_lininterp,
                  tracerstuff.traceelement_cell_mass, f.cont_nrc);
  } else {
    f.comp.fill(phase_change.basalt_frac_ref);
  }

  // The initial temperature; a frame read returns the stored step, time and
  // bottom temperature, and the erupted total of the melt budget (as does
  // every frame file read below).
  init_temp(f.temp, f.comp, f.fmelt, nx, ny, nz, nb, rs.istep_in, rs.time_in, rs.bott_in, rs.melt.erupta_total,
            rs.walls);
  // Tracers that carry temperature take it from the new field (tracers read
  // from a file bring their own), and the field is rebuilt from them.
  if (tracerstuff.tracers_temperature) {
    if (!tracerstuff.imode_tra.starts_with("read")) set_tracer_t(ts, f.temp, nx, ny, nz, nb);
    tracers_to_t(ts, f.temp, rs.walls, nx, ny, nz, nb, tracerstuff.ttr_lininterp);
  }
  if (init.imode_t.starts_with("read")) {
    if (rs.bott_in != rs.walls.bott_val) {
      rs.walls.bott_val = rs.bott_in;
      t_sidesbcs(f.temp, grid.gl, rs.walls);
    }
    if (init.continue_run) {
      rs.istep0 = rs.istep_in;
      rs.total_time = rs.time_in;
    }
    console::line(console::always, "Starting step, time, botT : ", rs.istep0, rs.total_time, rs.walls.bott_val);
  } else {
    rs.istep0 = 0;
    rs.total_time = 0;
  }

  // The core model starts from the initial CMB temperature; a continued run
  // with a stratified core reads the layer state back from the core-state
  // file (written only with core_cooling, so read only then).
  initialize_core(rs.core, rs.walls.bott_val, init.continue_run);
  if (refstat.core_cooling && refstat.core_stratified && init.continue_run)
    read_stratified(rs.files.stratified_name, rs.core);

  start_frame_cadence(rs.istep0, rs.total_time, rs.istep_lastwrite, rs.time_lastwrite);

  init_vp(f.u, rs.walls, nx, ny, nz, nb, rs.melt.erupta_total);

  // Composition fields without tracers: the first field by imode_comp,
  // with the buoyancy ratio of that field to the thermal one.
  if (control.composition) {
    const FView<double, 4> c1(f.comp.data(), f.temp.bounds());
    init_comp(c1, f.temp, f.rho, nx, ny, nz, nb, comppars.ra_comp(1) / refstat.ra0, rs.melt.erupta_total);
  }

  // Fresh tracers start out of melting equilibrium: melt and freeze until
  // the temperature settles. (Melting needs tracers.)
  if (control.melting && !tracerstuff.imode_tra.starts_with("read"))
    initial_melt_distribution(ts, f.temp, f.comp, f.fmelt, f.rho, f.u, rs.walls, nx, ny, nz, nb, rs.total_time,
                              f.cont_nrc);

  if (control.cont_rafts) init_cont(rs.walls.rafts, rs.files.cont_name, rs.total_time);

  allocate_age_fields(f);
}

}  // namespace orv
