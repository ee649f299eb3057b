// Key tables of groups switches, postprocessing, geometry, refstate,
// boundaries, t_init, timein and viscosity: sizes, names, shapes and the
// built-in defaults they assign.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "base/unset.hpp"
#include "key_table_checks.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/postpro.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv::params {
namespace {

// Derived here from DBL_MAX instead of being taken from base/unset.hpp, so that BuiltInDefaults
// can compare it with both a literal and unset_real before it serves as the expected value of
// unset keys. The comparisons are exact, so all three must be the same double.
const double kUnset = std::sqrt(DBL_MAX);  // must equal orv::unset_real

using namespace keytest;

// Groups 1 to 8 of the reading order; their keys, count and order, are
// those of the committed reference docs/parameters.md, so a key lost or
// moved in a table without the reference written again shows here by name.
TEST(GroupsA, KeyCountsAndReadingOrder) {
  // The position in this list is the position in all_groups(), counted from 0: "switches" must be
  // groups[0] and "viscosity" groups[7].
  const std::vector<std::string> expected = {"switches",   "postprocessing", "geometry", "refstate",
                                             "boundaries", "t_init",         "timein",   "viscosity"};
  const auto& groups = all_groups();
  // Stops the test before the loop could index past the end of a short table. A lower bound is
  // enough, because the groups of GroupsB follow these eight.
  ASSERT_GE(groups.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(groups[i].name, expected[i]);
  // The last index is inclusive, so this compares groups 0 to 7. For each group the helper reports
  // a differing key count and then only the first differing key, since one lost key shifts all
  // that follow it.
  for (const std::string& fault : reference_order_faults(committed_reference_groups(), 0, expected.size() - 1))
    ADD_FAILURE() << fault;
}

// Names unique and lower case within a group; no two keys fill the same member.
TEST(GroupsA, NamesUniqueAndMembersDistinct) {
  // A name that no group has is a failure too: the lookup reports it and hands back an empty
  // group. Shared members are found by comparing the data addresses of the keys.
  for (const char* name :
       {"switches", "postprocessing", "geometry", "refstate", "boundaries", "t_init", "timein", "viscosity"})
    expect_names_unique_and_members_distinct(name);
}

TEST(GroupsA, TypesAndShapes) {
  // The text length is 0 for keys that are not text, and empty bounds mean a scalar. A missing key
  // or a wrong number of dimensions ends the helper at that row, so the rows after it are not
  // checked in that run.
  expect_key_shapes({
      {"switches", "atmosphere", NlType::Logical, 0, {}},
      {"postprocessing", "keep_freq_tra", NlType::Integer, 0, {}},
      {"geometry", "shape", NlType::Text, 12, {}},
      {"geometry", "aspect_ratio", NlType::Real, 0, {Range{1, 2}}},
      {"refstate", "rh", NlType::Real, 0, {Range{1, 6}}},
      {"refstate", "rhoref_surf", NlType::Real, 0, {Range{1, 8}}},
      {"refstate", "q_gamma", NlType::Real, 0, {Range{1, 5}, Range{1, 8}}},
      {"refstate", "perplex_py_file", NlType::Text, 200, {}},
      {"boundaries", "x_bc", NlType::Text, 2, {}},
      {"t_init", "imode_t", NlType::Text, 14, {}},
      {"timein", "stoptime", NlType::Text, 4, {}},
      {"viscosity", "e_eta", NlType::Real, 0, {Range{1, 2}, Range{1, 5}, Range{1, 8}}},
      {"viscosity", "rheopref", NlType::Real, 0, {Range{1, 2}, Range{1, 5}, Range{1, 8}}},
      {"viscosity", "visc_interp_law", NlType::Text, 1, {}},
      {"viscosity", "maxits_eta", NlType::Integer, 0, {}},
  });
}

TEST(GroupsA, BuiltInDefaults) {
  // Scribble over members first: the defaults must overwrite them, including
  // the two keys that have no built-in default of their own.
  writable(viscostuff).rafromrheolpref = true;
  // Each scribbled value differs from the default expected below, here 7.0 against 0.0; otherwise
  // a member that assign_defaults skipped could still pass.
  writable(viscostuff).rheopref.fill(7.0);
  writable(refstat).q_gamma.fill(0.0);
  writable(control).dens_strat = false;
  assign_defaults();

  // Seventeen significant digits identify a double exactly, so the literal pins the value itself
  // and not only the agreement of the two constants.
  EXPECT_EQ(kUnset, 1.3407807929942596e+154);
  EXPECT_EQ(kUnset, unset_real);

  // switches, postprocessing
  EXPECT_FALSE(control.verbose);
  EXPECT_TRUE(control.dens_strat);
  EXPECT_TRUE(control.dens_actual);
  EXPECT_TRUE(control.multig_solve);
  EXPECT_TRUE(control.dimensional_units);
  EXPECT_FALSE(control.atmosphere);
  EXPECT_EQ(postpro.keep_freq, 1);
  EXPECT_TRUE(postpro.read_only);
  EXPECT_FALSE(postpro.postpro_t);
  EXPECT_TRUE(postpro.whilerunning);

  // geometry
  EXPECT_EQ(grid.shape, "cartesian");
  EXPECT_EQ(grid.nztot, 32);
  EXPECT_EQ(grid.aspect_ratio(1), 1.0);
  EXPECT_EQ(grid.aspect_ratio(2), 1.0);
  EXPECT_EQ(grid.zspacing_mode, "constant");
  EXPECT_EQ(grid.d_dimensional, 2890000.0);
  EXPECT_EQ(grid.r_cmb, 1.19);
  EXPECT_TRUE(grid.yy_minoverlap);

  // refstate
  for (int sys = 1; sys <= 8; ++sys)
    for (int layer = 1; layer <= 5; ++layer)
      EXPECT_EQ(refstat.q_gamma(layer, sys), (layer == 1 && (sys == 3 || sys == 4)) ? -1.3 : 1.0)
          << layer << " " << sys;
  // The C array counts from 0 and rhoref_surf from 1, hence sys - 1 below: system 8 is compared
  // with rhoref[7], which is 0.001.
  const double rhoref[8] = {3240, 3080, 2900, 2900, 3080, 3080, 7000, 0.001};
  for (int sys = 1; sys <= 8; ++sys) EXPECT_EQ(refstat.rhoref_surf(sys), rhoref[sys - 1]);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(refstat.rh(i), 0.0);
    EXPECT_EQ(refstat.rh_halflife(i), kUnset);
  }
  EXPECT_EQ(refstat.k0(5, 8), 210000000000.0);
  EXPECT_EQ(refstat.core_heatcap, 9570000000000.0);
  EXPECT_EQ(refstat.topregion_thalf, kUnset);
  EXPECT_EQ(refstat.perplex_hz_file, "harzburgite.dat");
  EXPECT_EQ(refstat.hs_mode, 1);

  // boundaries, t_init
  EXPECT_EQ(bcs.topt_val, 300.0);
  EXPECT_EQ(bcs.bott_val, 0.0);
  EXPECT_EQ(bcs.outt_val, -1.0);
  EXPECT_EQ(bcs.virtual_bndry_distance, -1.0);
  EXPECT_EQ(bcs.x_bc, "ww");
  EXPECT_EQ(bcs.topv_mode, "free-slip");
  EXPECT_EQ(bcs.vbc_file_start_myr, -70.0);
  EXPECT_EQ(bcs.t_patch, 1.0);
  EXPECT_EQ(init.imode_t, "cells");
  EXPECT_EQ(init.perturbe_height(1), 0.0);
  EXPECT_EQ(init.perturbe_height(2), 0.1);
  EXPECT_EQ(init.perturbe_xy(1), 0.5);
  EXPECT_EQ(init.perturbe_xy(2), 0.5);
  EXPECT_EQ(init.cont_thick, 100000.0);

  // timein
  EXPECT_EQ(timestep.nsteps, 1);
  EXPECT_EQ(timestep.advection_scheme, "MPDATA");
  EXPECT_EQ(timestep.stoptime, "hhmm");
  // The unset value is a large positive number, so a run that leaves dt_write alone passes the
  // range check that turns down -1 (see KeyRanges in protocol_test.cpp).
  EXPECT_EQ(timestep.dt_write, kUnset);
  EXPECT_EQ(timestep.finish_at_time, kUnset);
  EXPECT_EQ(timestep.pbstimerequested, 168.0);
  EXPECT_TRUE(timestep.density_jump_simplify);

  // viscosity
  EXPECT_EQ(viscostuff.ietalaw, 1);
  EXPECT_EQ(viscostuff.ts_eta, -1.0);
  // The highest index in each dimension, as TypesAndShapes declares them for e_eta, so a fill that
  // stopped short of the end would show.
  EXPECT_EQ(viscostuff.e_eta(2, 5, 8), 0.0);
  EXPECT_EQ(viscostuff.pdecay_v(1, 1, 1), kUnset);
  EXPECT_EQ(viscostuff.pdecay_v(2, 5, 8), kUnset);
  EXPECT_EQ(viscostuff.n_eta(3, 4), 3.5);
  EXPECT_EQ(viscostuff.eta_min, 0.00001);
  EXPECT_EQ(viscostuff.eta_minmax_depthmax, kUnset);
  EXPECT_EQ(viscostuff.cohesion_primordial, kUnset);
  EXPECT_EQ(viscostuff.dstressy_primordial, 0.0);
  EXPECT_TRUE(viscostuff.diffusion_creep);
  EXPECT_FALSE(viscostuff.dislocation_creep);
  EXPECT_EQ(viscostuff.visc_interp_law, "g");
  EXPECT_EQ(viscostuff.z_eta_jump(1), 0.228);
  EXPECT_EQ(viscostuff.z_eta_jump(2), 0.0);
  EXPECT_EQ(viscostuff.eta_scale, 1e21);
  EXPECT_EQ(viscostuff.planet_visc_name, "visc_Venus.txt");
  EXPECT_FALSE(viscostuff.rafromrheolpref);
  // Runs over the whole storage instead of picking indices, so a 7.0 left anywhere by the scribble
  // above would show.
  for (double v : viscostuff.rheopref) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace orv::params
