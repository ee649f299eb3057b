// Start-up of a tracer run for the tracer tests: a Cartesian box (or the
// Yin-Yang shell) built by the start-up checks and grid set-up over all
// processes, with the reference state and the two registries, then the
// tracers created by init_tracers. Everything printed is kept out of the
// test output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parallel/grid_setup_fixture.hpp"
#include "conditions/check_bcs.hpp"
#include "material/phase_functions.hpp"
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
#include "support/scratch_files.hpp"
#include "tracers/init_tracers.hpp"

namespace orv::tracertest {

struct Box {
  int nx = 16, ny = 16, nz = 16;
  bool periodic = true;  // x and y
  bool yinyang = false;
};

// Releases the reference profiles of an earlier case.
inline void drop_profiles() {
  refstat_t& r = refstat;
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
  comppars = comppars_t();
  meltstuff = meltstuff_t();
  tracerstuff = tracerstuff_t();
  params::assign_defaults();
  control.dimensional_units = false;
  control.me0 = mynode_global() == 0;
  bcs.topt_val = 0;
  grid.shape = b.yinyang ? "yinyang" : "cartesian";
  grid.nxtot = b.nx;
  grid.nytot = b.ny;
  grid.nztot = b.nz;
  grid.aspect_ratio(1) = static_cast<double>(b.nx) / b.nz;
  grid.aspect_ratio(2) = static_cast<double>(b.ny) / b.nz;
  if (b.periodic) bcs.x_bc = bcs.y_bc = "ww";
  control.tracers = true;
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
  init_tracers(ts);
  return testing::internal::GetCapturedStdout();
}

}  // namespace orv::tracertest
