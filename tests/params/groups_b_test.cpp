// Key tables of groups grainsize, iteration, multi, ioin, compin, melt,
// atm_stuff, phase, continents, tracersin and plot: sizes, names, shapes and
// the built-in defaults they assign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_table_checks.hpp"
#include "params/param_table.hpp"
#include "state/atmospherestuff.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/io.hpp"
#include "state/iterpars.hpp"
#include "state/meltstuff.hpp"
#include "state/multig.hpp"
#include "state/phase_change.hpp"
#include "state/plotpars.hpp"
#include "state/precision.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv::params {
namespace {

using namespace keytest;

// Entry i stands for group 8 + i of all_groups(), so the order here matters to
// KeyCountsAndReadingOrder; NamesUniqueAndMembersDistinct uses only the names.
const std::vector<std::string> kGroupsB = {"grainsize", "iteration", "multi",      "ioin",      "compin", "melt",
                                           "atm_stuff", "phase",     "continents", "tracersin", "plot"};

// Groups 9 to 19 of the reading order; their keys, count and order, are
// those of the committed reference docs/parameters.md (see GroupsA).
TEST(GroupsB, KeyCountsAndReadingOrder) {
  const auto& groups = all_groups();
  // Exact, unlike the lower bound in GroupsA: the 8 groups there and the 11 here make up the whole
  // table, so a group added at the end fails here. It also keeps groups[8 + i], which goes up to
  // 18, within the table.
  ASSERT_EQ(groups.size(), 19u);
  for (std::size_t i = 0; i < kGroupsB.size(); ++i) EXPECT_EQ(groups[8 + i].name, kGroupsB[i]);
  // 8 and 18 count from 0 and are both included: from grainsize, the ninth group, to plot, the
  // nineteenth.
  for (const std::string& fault : reference_order_faults(committed_reference_groups(), 8, 18)) ADD_FAILURE() << fault;
}

// Names unique and lower case within a group; no two keys fill the same member.
TEST(GroupsB, NamesUniqueAndMembersDistinct) {
  for (const std::string& name : kGroupsB) expect_names_unique_and_members_distinct(name);
}

TEST(GroupsB, TypesAndShapes) {
  // A text array has both a text length and bounds: phase_mode is 4 by 8 texts of length 10.
  // z_temp needs its second range although that runs only from 1 to 1, because the helper compares
  // the number of dimensions before the limits.
  expect_key_shapes({
      {"grainsize", "gs_piezometermodel", NlType::Text, 11, {}},
      {"grainsize", "gs_initsize", NlType::Real, 0, {Range{1, 2}}},
      {"grainsize", "transition_depth_gs", NlType::Real, 0, {Range{1, 4}}},
      {"iteration", "relax_kernel", NlType::Text, 8, {}},
      {"multi", "nzpnmin", NlType::Integer, 0, {}},
      {"ioin", "write_32bit_precision", NlType::Logical, 0, {}},
      {"ioin", "output_file_stem", NlType::Text, 100, {}},
      {"ioin", "output_format", NlType::Text, 4, {}},
      {"compin", "ra_comp", NlType::Real, 0, {Range{1, 25}}},
      {"melt", "imode_melt", NlType::Text, 12, {}},
      {"atm_stuff", "atm_model", NlType::Text, 15, {}},
      {"phase", "nphase", NlType::Integer, 0, {Range{1, 8}}},
      {"phase", "tp0", NlType::Real, 0, {Range{1, 4}, Range{1, 8}}},
      {"phase", "phase_mode", NlType::Text, 10, {Range{1, 4}, Range{1, 8}}},
      {"continents", "cont_startpos", NlType::Real, 0, {Range{1, 2}, Range{1, 16}}},
      {"continents", "z_temp", NlType::Real, 0, {Range{1, 2}, Range{1, 1}}},
      {"continents", "polygon_name", NlType::Text, 30, {}},
      {"tracersin", "imode_tra", NlType::Text, 20, {}},
      {"tracersin", "tracers_advord", NlType::Integer, 0, {}},
      {"plot", "palettes", NlType::Text, 8, {Range{1, 3}}},
      {"plot", "imgtype", NlType::Text, 3, {}},
  });
  // A shifted table (a key lost, added or moved) shows in
  // KeyCountsAndReadingOrder, which compares every key's place.
}

TEST(GroupsB, ScalarDefaults) {
  // Disturb a few members first, so that the check sees assign_defaults at work.
  writable(grainsizeparameters).curv_init = -1.0;
  writable(grainsizeparameters).gs_lambda3mm = 7.0;
  writable(contstuff).w_suture_phan = 3.0;
  writable(tracerstuff).tracers_surfage = true;
  // This key belongs to group ioin, but its member lives in the precision record and not in io, so
  // resetting io alone would leave it true.
  writable(precision).write_32bit_precision = true;
  assign_defaults();

  const auto& gs = grainsizeparameters;
  EXPECT_EQ(gs.curv_init, 100.0);
  EXPECT_EQ(gs.gs_lambda3mm, 0.0);
  // Compared without a tolerance, like the other reals here, so a default that changes only in its
  // last digits is noticed.
  EXPECT_EQ(gs.gs_lambda4, 167.33536962110423);
  EXPECT_EQ(gs.curv_k0, 74943.9);
  EXPECT_EQ(gs.gs_piezometermodel, "homogeneous");

  EXPECT_EQ(iterpars.maxits, 50);
  EXPECT_EQ(iterpars.errmax, 0.001);
  EXPECT_EQ(iterpars.relax_kernel, "classic");

  EXPECT_EQ(multig.maxcoarseits, 200);
  EXPECT_TRUE(multig.matrix_dep_pinterp);
  EXPECT_EQ(multig.nppcpu_opt_xnode, 1024);
  EXPECT_TRUE(multig.idle_duplicates);

  EXPECT_EQ(io.input_file, "null");
  EXPECT_EQ(io.output_file_stem, "output");
  EXPECT_TRUE(io.t_write);
  EXPECT_FALSE(io.vp_write);
  EXPECT_EQ(io.lmax, 16);
  EXPECT_EQ(io.hdf5_input_folder, "+hdf5");
  EXPECT_EQ(io.maxfilesizeallowedtra, 100000000);
  EXPECT_FALSE(precision.write_32bit_precision);
  EXPECT_EQ(io.imode_vp, "zero");

  EXPECT_EQ(comppars.imode_comp, "layered");
  EXPECT_EQ(comppars.outc_val, -1.0);

  EXPECT_EQ(meltstuff.imode_melt, "whatever");
  EXPECT_EQ(meltstuff.k0_dimensional, 3e-10);
  EXPECT_EQ(meltstuff.magma_tcond_max, 1e10);
  EXPECT_TRUE(meltstuff.metal_melts);
  EXPECT_EQ(meltstuff.magma_tcond_mode, "constant");

  EXPECT_EQ(atmospherestuff.atm_model, "simple");

  EXPECT_EQ(contstuff.w_belt_prot, 0.0);
  EXPECT_EQ(contstuff.w_suture_phan, 0.0);
  EXPECT_EQ(contstuff.cont_surf_frac, 0.3);
  EXPECT_EQ(contstuff.imode_cont, "simple");

  EXPECT_EQ(tracerstuff.ntracers_per_cell, -1);
  EXPECT_EQ(tracerstuff.imode_tra, "even+ran");
  EXPECT_EQ(tracerstuff.imode_metal, "top_layer");
  EXPECT_FALSE(tracerstuff.tracers_surfage);
  EXPECT_EQ(tracerstuff.ingas_depth, 10000.0);
  EXPECT_EQ(tracerstuff.initialconcentration_water, 1.0);

  EXPECT_EQ(plotpars.plot_file_stem, "image");
  // Lies inside the limits that the range check puts on npix, 4 to 100000000 pixels.
  EXPECT_EQ(plotpars.npix, 200000);
  EXPECT_TRUE(plotpars.dots);
  EXPECT_EQ(plotpars.imgtype, "png");
  EXPECT_EQ(plotpars.background_colour, "black");
}

TEST(GroupsB, ArrayDefaults) {
  // Assigned again here because the records are shared by the whole test program, and the result
  // must not depend on which test ran before.
  assign_defaults();
  const auto& gs = grainsizeparameters;
  EXPECT_EQ(gs.gs_initsize(2), 100.0);
  EXPECT_EQ(gs.gg_k0(1), 24981300.0);
  // Four different values, so swapped depths or an array filled from one number are noticed;
  // depths[i - 1] turns the index from 1 into that of the C array.
  const double depths[] = {410000.0, 500000.0, 660000.0, 2740000.0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(gs.transition_depth_gs(i), depths[i - 1]);

  for (int i = 1; i <= 25; ++i) EXPECT_EQ(comppars.ra_comp(i), 0.0);

  const auto& ph = phase_change;
  // Systems 1, 2 and 5 have counts of 3, 4 and 4, the others 0. The checks by system below follow
  // the same split.
  const int nphase[] = {3, 4, 0, 0, 4, 0, 0, 0};
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(ph.nphase(s), nphase[s - 1]) << s;
  // System 1, transition by transition; the fourth depth is 99, not 0.
  EXPECT_EQ(ph.tp0(1, 1), 2300.0);
  EXPECT_EQ(ph.dp0(2, 1), 660000.0);
  // This entry lies beyond the count of 3 that nphase holds for system 1, yet it has a value of
  // its own, so clearing the entries past the count would change the defaults.
  EXPECT_EQ(ph.dp0(4, 1), 99.0);
  EXPECT_EQ(ph.clap(2, 1), -2500000.0);
  EXPECT_EQ(ph.drho_p(1, 1), 61.6);
  EXPECT_EQ(ph.phase_mode(1, 1), "function");
  EXPECT_EQ(ph.phase_mode(2, 1), "discont");
  // Systems 2 and 5 share their transitions.
  for (int s : {2, 5}) {
    // The first index is the transition, 1 to 4, and the second the system, 1 to 8. The system is
    // added to each message because both passes of the loop fail at the same source lines.
    EXPECT_EQ(ph.tp0(4, s), 1000.0) << s;
    EXPECT_EQ(ph.dp0(2, s), 720000.0) << s;
    EXPECT_EQ(ph.clap(4, s), 1500000.0) << s;
    EXPECT_EQ(ph.drho_p(4, s), 350.0) << s;
    EXPECT_EQ(ph.w_p(2, s), 75000.0) << s;
    EXPECT_EQ(ph.phase_mode(2, s), "eff_alpha") << s;
    EXPECT_EQ(ph.phase_mode(4, s), "discont") << s;
  }
  // Every other system: zeros and "function".
  for (int s : {3, 4, 6, 7, 8})
    for (int i = 1; i <= 4; ++i) {
      // These five systems together with 1, 2 and 5 above make up all eight. Running over all four
      // transitions shows a nonzero value that slipped into a neighbouring system, as it would if
      // the two indices were exchanged.
      EXPECT_EQ(ph.tp0(i, s), 0.0);
      EXPECT_EQ(ph.dp0(i, s), 0.0);
      EXPECT_EQ(ph.w_p(i, s), 0.0);
      EXPECT_EQ(ph.phase_mode(i, s), "function");
    }

  const auto& cs = contstuff;
  EXPECT_EQ(cs.suture_fraction(1), 0.5);
  EXPECT_EQ(cs.suture_fraction(2), -1.0);
  // The second index can only be 1, since the key is declared with the range 1 to 1 there.
  EXPECT_EQ(cs.z_temp(1, 1), 0.121);
  EXPECT_EQ(cs.z_temp(2, 1), 0.086);
  EXPECT_EQ(cs.z_comp(1, 1), 0.0173);
  EXPECT_EQ(cs.z_comp(2, 1), 0.0);
  // The highest index in both dimensions, 2 by 16, so defaults that fill only the first few
  // continents fail here.
  EXPECT_EQ(cs.cont_startpos(2, 16), 0.5);
  EXPECT_EQ(cs.cont_radius(16), 0.1);

  for (int i = 1; i <= 3; ++i) EXPECT_EQ(plotpars.palettes(i), "jet");

  // Non-key tables that come with the defaults.
  EXPECT_EQ(tracerstuff.oxides_basalt(4), 31.14);
  EXPECT_EQ(tracerstuff.oxides_prim(2), 38.8);
}

}  // namespace
}  // namespace orv::params
