#include "postpro/postpro_setup.hpp"

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/check_bcs.hpp"
#include "driver/fields.hpp"
#include "driver/initial_fields.hpp"
#include "driver/scalar_files.hpp"
#include "driver/startup.hpp"
#include "driver/stem_lock.hpp"
#include "energy/diffusive_limit.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "material/refstate.hpp"
#include "output/io_settings.hpp"
#include "output/precision_setup.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "rheology/setup_viscosity.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/petscimple.hpp"
#include "tracers/init_tracers.hpp"

namespace orv {

void postpro_continuation_settings() {
  auto& comppars = writable(orv::comppars);
  auto& init = writable(orv::init);
  auto& io = writable(orv::io);
  auto& tracerstuff = writable(orv::tracerstuff);
  auto& viscostuff = writable(orv::viscostuff);
  init.continue_run = false;
  if (!control.try_continue) return;
  console::line(console::always, "  Searching for continuation file");
  init.continue_run = true;
  init.imode_t = "read";
  comppars.imode_comp = "read";
  set_continued_melt_mode();
  if (!io.restart_from_meshed_fields_only) tracerstuff.imode_tra = "read";
  if (viscostuff.plasticity) io.imode_vp = "read";
  io.input_frame = 0;
  io.input_file = io.output_file_stem;
}

void postpro_setup(FArray<double, 5>& grav, TracerStore& ts, WallValues& walls, StemLocks& locks) {
  console::line(console::always, "Checking parameters");
  console::flush(console::always);

  // The reference-state table and any calibration files are written under
  // the run's names: not while a run (or another post-processor) writes
  // them. A stem too long for the table's name is refused first, before
  // its lock file is made.
  const std::string refstat_name = scalar_file_name(io.output_file_stem, "_refstat.dat");
  claim_output_stems(false, locks);

  // The simulation's checks; check_io comes after the tracers.
  option_checks();

  setup_precision();

  grid_generation();
  setup_phase();
  {
    AllocScope scope("the start-up arrays of the post-processor (gravity, plate velocities)");
    switch_dependent_setups(grav, walls);
  }

  setup_refstate(refstat_name);
  start_wall_temperatures(walls);
  setup_viscosity();
  report_rayleigh_numbers(walls);
  setup_bcs(walls, grid.gl.nxpn, grid.gl.nypn, grid.gl.nbpn);
  gflush();
  setup_dt_diff(timestep.alpha_diff);
  gsync();

  console::form(console::always, "(/,a)", "**********Initialising fields***********");
  gflush();

  postpro_continuation_settings();
  // The input layer is chosen before the tracers are made, so that a tracer
  // mode "read" (also the one try_continue sets: frame 0 of the run's own
  // stem) reads the tracer file; the rest of check_io comes after them.
  choose_input_layer();
  init_tracers(ts);
  check_io();
}

void postpro_shutdown() {
  clear_refstate();
  deallocate_geom();
  finalize();
}

}  // namespace orv
