// Start-up of a tracer run for the tracer tests: a Cartesian box (or the
// Yin-Yang shell) built by the start-up checks and grid set-up over all
// processes, with the reference state and the two registries, then the
// tracers created by init_tracers. Everything printed is kept out of the
// test output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parallel/grid_setup_fixture.hpp"
#include "conditions/check_bcs.hpp"
#include "material/phase_functions.hpp"
#include "material/phase_setup.hpp"
#include "material/refstate.hpp"
#include "material/units.hpp"
#include "melting/composition_registry.hpp"
#include "melting/melt_registry.hpp"
#include "parallel/check_geom.hpp"
#include "parallel/global_grid.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"
#include "tracers/init_tracers.hpp"

namespace orv::tracertest {

struct Box {
  int nx = 16, ny = 16, nz = 16;
  bool periodic = true;  // x and y
  bool yinyang = false;
};

// Releases the reference profiles of an earlier case.
inline void drop_profiles() {
  refstat_t& r = writable(refstat);
  for (FArray<double, 3>* a : {&r.tref, &r.rhoref, &r.expanref, &r.co, &r.tkapparef, &r.tcondref, &r.cpref})
    a->deallocate();
  for (FArray<double, 1>* a : {&r.tref_adiabat, &r.pref_adiabat, &r.rhoref_adiabat}) a->deallocate();
}

// The start-up of a non-dimensional run of box b with tracers on; `keys`
// sets parameters after their defaults. Collective. Returns what process 0
// printed.
inline std::string start(const Box& b, TracerStore& ts, const std::function<void()>& keys = [] {}) {
  drop_profiles();
  gridtest::reset();
  writable(comppars) = comppars_t();
  writable(meltstuff) = meltstuff_t();
  writable(tracerstuff) = tracerstuff_t();
  params::assign_defaults();
  writable(control).dimensional_units = false;
  writable(control).me0 = mynode_global() == 0;
  writable(bcs).topt_val = 0;
  writable(grid).shape = b.yinyang ? "yinyang" : "cartesian";
  writable(grid).nxtot = b.nx;
  writable(grid).nytot = b.ny;
  writable(grid).nztot = b.nz;
  writable(grid).aspect_ratio(1) = static_cast<double>(b.nx) / b.nz;
  writable(grid).aspect_ratio(2) = static_cast<double>(b.ny) / b.nz;
  if (b.periodic) writable(bcs).x_bc = writable(bcs).y_bc = "ww";
  writable(control).tracers = true;
  keys();
  const ::testsupport::ScratchDir dir;
  testing::internal::CaptureStdout();
  check_geom();
  check_refstate();
  check_phase_changes();
  check_melting();
  check_bcs();
  check_composition_and_tracers();
  grid_generation();
  setup_phase();
  setup_refstate(dir.file("run_refstat.dat"));
  ::testsupport::walls_from_settings();
  init_tracers(ts);
  return testing::internal::GetCapturedStdout();
}

// A tracer record with every slot at its default.
inline std::vector<double> default_record() {
  const tracerstuff_t& t = tracerstuff;
  std::vector<double> r(static_cast<std::size_t>(t.ntracervar));
  for (int s = 1; s <= t.ntracervar; ++s) r[s - 1] = t.tra_default(s);
  return r;
}

// One tracer of type `type` and `mass` at height z in the centre of every
// global column, stored by the process that owns it.
inline void one_per_column(TracerStore& ts, double z, double type, double mass) {
  const tracerstuff_t& t = tracerstuff;
  std::vector<double> r = default_record();
  for (int j = 0; j < grid.nytot; ++j)
    for (int i = 0; i < grid.nxtot; ++i) {
      r[0] = (i + 0.5) * grid.dx;
      r[1] = (j + 0.5) * grid.dy;
      r[2] = z;
      r[t.typepos - 1] = type;
      r[t.masspos - 1] = mass;
      ASSERT_EQ(add_oldtracer(ts, r.data(), 1), 0);
    }
}

// The start-up of box b with melting on basalt-harzburgite tracers (a
// linear solidus), then an empty store for hand-placed tracers. Collective.
inline void start_melting(const Box& b, TracerStore& ts, const std::function<void()>& keys = [] {}) {
  start(b, ts, [&] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 8 * b.nx * b.ny * b.nz;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(control).melting = true;
    writable(meltstuff).solidus_function = "linear";
    writable(meltstuff).tsol0 = 1.0;
    writable(meltstuff).latent_heat = 1.0;
    keys();
  });
  ts.ntrl.fill(0);
}

// A record with every slot at its default, at (x, y, z) with the given type
// and mass.
inline std::vector<double> tracer_record(double x, double y, double z, double type, double mass) {
  const tracerstuff_t& t = tracerstuff;
  std::vector<double> r = default_record();
  r[0] = x;
  r[1] = y;
  r[2] = z;
  r[t.typepos - 1] = type;
  r[t.masspos - 1] = mass;
  return r;
}

}  // namespace orv::tracertest
