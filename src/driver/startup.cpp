#include "driver/startup.hpp"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <span>
#include <iostream>
#include <sstream>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "conditions/check_bcs.hpp"
#include "conditions/continents_settings.hpp"
#include "initial/init_composition.hpp"
#include "initial/init_temp.hpp"
#include "driver/initial_fields.hpp"
#include "driver/relax_kernel.hpp"
#include "driver/scalar_files.hpp"
#include "driver/stem_lock.hpp"
#include "driver/stop_rules.hpp"
#include "energy/energy_step.hpp"
#include "energy/diffusive_limit.hpp"
#include "images/plot_frame.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "melting/composition_registry.hpp"
#include "melting/melt_registry.hpp"
#include "material/rayleigh_gravity.hpp"
#include "material/refstate.hpp"
#include "rheology/etalaw.hpp"
#include "rheology/grain_growth.hpp"
#include "rheology/setup_viscosity.hpp"
#include "material/units.hpp"
#include "output/io_settings.hpp"
#include "output/precision_setup.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/fatal_every.hpp"
#include "parallel/global_grid.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "params/key_units.hpp"
#include "params/param_table.hpp"
#include "params/read_parameters.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/geominfo.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/iterpars.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/plotpars.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "stokes/petscimple.hpp"
#include "stokes/solver_settings.hpp"
#include "tracers/tracer_startup.hpp"

namespace orv {
namespace {

void say(std::ostream& out, const std::string& text) { out << free_line(text); }

}  // namespace

void draw_trelk(std::ostream& out) {
  // A planet in cross-section, its core and four rising plumes, over the
  // program's name.
  static const std::array<const char*, 38> picture = {
      "                      XXXXXXXXXXXXX ",
      "                XXXXXXXXXXX   XXXXXXXXXXX ",
      "             XXXXX                     XXXXX ",
      "          XXXXX                           XXXXX ",
      "        XXXX                                 XXXX ",
      "      XXXXXX                                 XXXXXX ",
      "     XXX   XXX                             XXX   XXX ",
      "   XXXX      XXX                         XXX      XXXX ",
      "  XXX          XXX                     XXX          XXX ",
      " XXX             XXX                 XXX             XXX ",
      " XXX               XXX XXXXXXXXXXX XXX               XXX ",
      "XXX                  XXXXXXXXXXXXXXX                  XXX ",
      "XXX                 XXXXXXXXXXXXXXXXX                 XXX ",
      "XXX                XXXXXXXXXXXXXXXXXXX                XXX ",
      "XX                 XXXXXXXXXXXXXXXXXXX                 XX ",
      "XXX                XXXXXXXXXXXXXXXXXXX                XXX ",
      "XXX                 XXXXXXXXXXXXXXXXX                 XXX ",
      "XXX                  XXXXXXXXXXXXXXX                  XXX ",
      " XXX               XXX XXXXXXXXXXX XXX               XXX ",
      " XXX             XXX                 XXX             XXX ",
      "  XXX          XXX                     XXX          XXX ",
      "   XXXX      XXX                         XXX      XXXX ",
      "     XXX   XXX                             XXX   XXX ",
      "      XXXXXX                                 XXXXXX ",
      "        XXXX                                 XXXX ",
      "          XXXXX                           XXXXX ",
      "             XXXXX                     XXXXX ",
      "                XXXXXXXXXXX   XXXXXXXXXXX ",
      "                      XXXXXXXXXXXXX ",
      "                                 ",
      "      XXX    XXXXX    X     X     X     X     X  XXXXXXX ",
      "     X   X   X    X   X     X    X X    XX    X  X ",
      "    X     X  X    X    X   X    X   X   X X   X  X ",
      "    X     X  XXXXX     X   X   X     X  X  X  X  XXXXX ",
      "    X     X  X  X       X X    XXXXXXX  X   X X  X ",
      "     X   X   X   X      X X    X     X  X    XX  X ",
      "      XXX    X    X      X     X     X  X     X  XXXXXXX ",
      "                                 ",
  };
  say(out, "");
  for (const char* line : picture) say(out, line);
  say(out, "");
}

std::string banner_text(int ncores) {
  std::ostringstream out;
  say(out, "");
  say(out, "----------------------Trelk is alive-------------------------");
  draw_trelk(out);
  out << free_line("Starting on ", ncores, " cores.....");
  say(out, "No PETSc support");
  say(out, "no HDF support");
  return out.str();
}

std::string unavailable_feature() {
  const control_t& c = control;
  if (std::string tracer = tracer_unavailable_feature(); !tracer.empty()) return tracer;
  // Without continents the correlation is refused later with its own
  // message, before anything would need it. The continent mask reads the
  // Archean field, which only continents on tracers fill; the coefficients
  // run along y, so only a y-z run has them.
  if (contstuff.fourier_coeff && contstuff.ncont != 0) {
    if (!c.twod_yz)
      return "ERROR: fourier_coeff: the temperature-continent correlation is made in two-dimensional y-z runs only";
    if (!c.cont_tracers)
      return "ERROR: fourier_coeff: the temperature-continent correlation needs continents on tracers (cont_tracers)";
  }
  return "";
}

namespace {

std::string exists_message(const std::string& name) {
  return "ERROR opening file " + name +
         ": File exists (a fresh run does not overwrite the files of an earlier run unless overwrite_old_files is on)";
}

// An image name of the stem's folder: prefix, a quantity's suffix, five
// digits of the frame number and ext.
bool image_name_of(const std::string& n, const std::string& prefix, const std::string& ext) {
  if (!n.starts_with(prefix) || !n.ends_with(ext) || n.size() < prefix.size() + 1 + 5 + ext.size()) return false;
  const std::size_t end = n.size() - ext.size();
  for (std::size_t i = end - 5; i < end; ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

}  // namespace

std::string fresh_run_conflict(const std::string& time_name) {
  if (control.try_continue || io.overwrite_old_files) return "";
  struct stat st;
  if (::stat(time_name.c_str(), &st) != 0) return "";
  return exists_message(time_name);
}

std::string existing_images_conflict() {
  if (control.try_continue || io.overwrite_old_files || !image_switch_on()) return "";
  // The images of every frame are named "<plot_file_stem><suffix><frame>.<imgtype>",
  // each suffix beginning with "_"; which suffixes a run draws depends on
  // many switches, so any image of the stem and type counts.
  const std::filesystem::path stem(trimmed(plotpars.plot_file_stem));
  const std::filesystem::path dir = stem.parent_path().empty() ? std::filesystem::path(".") : stem.parent_path();
  const std::string prefix = stem.filename().string() + "_", ext = "." + trimmed(plotpars.imgtype);
  std::string first;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (image_name_of(n, prefix, ext) && (first.empty() || n < first)) first = n;
  }
  if (first.empty()) return "";
  return exists_message(stem.parent_path().empty() ? first : (stem.parent_path() / first).string());
}

namespace {

// Process 0 looks for an earlier run's time series before anything of the
// new run is written; its verdict is shared with every process, which then
// stop together.
void guard_fresh_run(const std::string& time_name) {
  std::string conflict;
  if (control.me0) {
    conflict = fresh_run_conflict(time_name);
    if (conflict.empty()) conflict = existing_images_conflict();
  }
  if (root_refuses(conflict)) ORV_FAIL(collective, conflict);
}

void set_unit_labels(RunState& rs) {
  if (control.dimensional_units) {
    rs.vunits = "cm/a";
    rs.punits = "Pa";
    rs.tunits = "K";
    rs.etaunits = "Pa.s";
    rs.densityunits = "kg/m3";
    rs.cpunits = "J/kg-K";
    rs.xunits = "/K";
    rs.units = "(/s)";
  }
}

}  // namespace

void option_checks() {
  // First, while the records hold the values read: the checks below turn
  // some keys into derived settings (a dimensional run sets its scales to 1).
  if (const std::string bad = params::nan_parameter_fault(); !bad.empty()) ORV_FAIL(collective, bad);
  // Then every key against the range its table declares.
  if (const std::string bad = params::range_fault(); !bad.empty()) ORV_FAIL(collective, bad);
  check_geom();
  // Infinities after the geometry check, which names the extents it
  // refuses with their own rule.
  if (const std::string bad = params::infinite_parameter_fault(); !bad.empty()) ORV_FAIL(collective, bad);
  // The keys of a physical unit, as read, against the run's unit system:
  // after the geometry check, which fixes the domain depth.
  check_key_units();
  check_refstate();
  check_phase_changes();
  check_melting();
  check_bcs();
  check_continents();
  check_composition_and_tracers();
  if (const std::string bad = grainsize_setting_error(); !bad.empty()) ORV_FAIL(collective, bad);
}

void report_rayleigh_numbers(const WallValues& walls) {
  const double topt = walls.topt_val;
  const ViscosityLaw law = [topt](double t, double tp, double tm, std::span<const double> c,
                                  std::span<const double> f, double edot, double stress, double d, double dzp,
                                  double dzm, double p) {
    std::array<double, 3> etac;
    return etalaw(t, tp, tm, c, f, edot, stress, d, dzp, dzm, p, topt, etac);
  };
  const FArray<double, 1>& c0 = viscostuff.c0_eta;
  calc_ra(law, std::span<const double>(c0.data(), c0.size()));
}

void start_up(int argc, const char* const* argv, RunState& rs, FieldArrays& f, TracerStore& ts) {
  auto& control = writable(orv::control);
  std::ostream& out = std::cout;

  params::assign_defaults();

  initialize();
  gflush();
  control.me0 = (mynode_global() == 0);

  console::text(console::always, banner_text(numnodes_global()));
  console::flush(console::always);

  read_parameter_files(argc, argv);
  // One writer at a time per output stem (and image stem), before any of
  // its files is opened.
  claim_output_stems(true, rs.stem_locks);
  // The names of the scalar files are fixed here, so that a fresh run can
  // refuse an earlier run's folder before its echo overwrites anything.
  rs.files = make_scalar_file_names(io.output_file_stem);
  guard_fresh_run(rs.files.time_name);
  write_parameter_echo();

  option_checks();
  check_timein();
  if (const std::string missing = unavailable_feature(); !missing.empty()) ORV_FAIL(collective, missing);
  // The initial-temperature keyword, checked alike on every process before
  // any field is made.
  if (const Fault problem = initial_temperature_problem()) ORV_FAIL_FAULT(problem);
  // Likewise the keyword of composition fields without tracers.
  if (control.composition)
    if (const Fault problem = initial_composition_problem()) ORV_FAIL_FAULT(problem);
  if (const std::string bad = io_option_error(); !bad.empty()) ORV_FAIL(collective, bad);
  check_io();

  setup_precision();

  grid_generation();
  setup_phase();

  allocate_grid_fields(f, rs);
  set_unit_labels(rs);

  setup_refstate(io.output_file_stem + "_refstat.dat");
  // The run's wall values, passed from here on to every reader. The wall
  // temperatures start from the settings.
  start_wall_temperatures(rs.walls);
  setup_viscosity();
  allocate_viscosity_fields(f);

  report_rayleigh_numbers(rs.walls);
  setup_bcs(rs.walls, grid.gl.nxpn, grid.gl.nypn, grid.gl.nbpn);
  gflush();

  rs.dt_diff = setup_dt_diff(timestep.alpha_diff);
  gsync();

  console::form(console::always, "(/,a)", "**********Initialising fields***********");
  gflush();

  initial_fields(rs, f, ts);
  choose_relax_kernel(out);
  out.flush();
  check_solver_settings(resolve_relax_kernel(iterpars.relax_kernel));
  prepare_scalar_files(rs.files, init.continue_run, restart_frame{rs.istep0, rs.inum0});
  // The output switches as the run keeps them: the set-up and the initial
  // fields have turned some features off since the check above.
  check_io();

  rs.inum = rs.inum0;
}

}  // namespace orv
