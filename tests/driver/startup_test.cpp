#include "driver/startup.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "driver/end_of_run.hpp"
#include "driver/fields.hpp"
#include "params/param_table.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/timestep.hpp"
#include "state/tracerstuff.hpp"
#include "support/scratch_files.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using testsupport::ScratchDir;
using testsupport::write_file;

void defaults() {
  params::assign_defaults();
  writable(control).me0 = true;
}

TEST(Startup, SwitchesAreServedOrStopWithTheirReason) {
  defaults();
  EXPECT_EQ(unavailable_feature(), "");
  // The core model and the atmosphere are served, and so are passive
  // tracers and the tracer benchmark.
  writable(refstat).core_cooling = true;
  writable(control).atmosphere = true;
  writable(control).tracers = writable(control).wqn_bm = true;
  EXPECT_EQ(unavailable_feature(), "");
  // Trace elements and grain size ride on the tracers.
  writable(tracerstuff).traceelements = writable(tracerstuff).traceelement_water = writable(tracerstuff).track_grainsize = true;
  EXPECT_EQ(unavailable_feature(), "");
  // So do continents, also from a file of continent polygons.
  writable(control).cont_tracers = true;
  writable(contstuff).imode_cont = "Earth";
  EXPECT_EQ(unavailable_feature(), "");
  // Composition and melt fields come from typed tracers, also in oxide
  // mode and with a sticky-air layer.
  writable(tracerstuff).basalt_harzburgite = writable(tracerstuff).primordial_layer = writable(tracerstuff).continental_crust = true;
  writable(tracerstuff).metal = writable(tracerstuff).oxides_compositions = writable(bcs).air_layer = true;
  EXPECT_EQ(unavailable_feature(), "");
  // A free surface over zero-viscosity air.
  writable(bcs).free_surface_duretz = true;
  EXPECT_EQ(unavailable_feature(), "");
  // Melting with eruption and intrusion.
  writable(control).melting = writable(meltstuff).eruption = writable(meltstuff).intrusion = true;
  EXPECT_EQ(unavailable_feature(), "");
  defaults();
  // A continued run and a plain read of a temperature frame are served.
  writable(control).try_continue = true;
  writable(init).imode_t = "read";
  EXPECT_EQ(unavailable_feature(), "");
  defaults();
  // Without continents the correlation ends the run later with its own message.
  writable(contstuff).fourier_coeff = true;
  writable(contstuff).ncont = 0;
  EXPECT_EQ(unavailable_feature(), "");
  // With continents the correlation needs a y-z run and continents on tracers.
  writable(contstuff).ncont = 1;
  EXPECT_EQ(unavailable_feature(),
            "ERROR: fourier_coeff: the temperature-continent correlation is made in two-dimensional y-z runs only");
  writable(control).twod_yz = true;
  EXPECT_EQ(unavailable_feature(),
            "ERROR: fourier_coeff: the temperature-continent correlation needs continents on tracers (cont_tracers)");
  writable(control).twod_yz = false;
  // Water uptake needs the water slot.
  defaults();
  writable(control).tracers = true;
  writable(tracerstuff).ingas_water = true;
  EXPECT_EQ(unavailable_feature(), "ERROR: ingas_water needs traceelement_water (the water slot of the tracers)");
}

TEST(Startup, FreshRunRefusesAnEarlierTimeSeries) {
  const ScratchDir dir;
  const std::string name = dir.file("run_time.dat");
  defaults();
  EXPECT_EQ(fresh_run_conflict(name), "");
  write_file(name, "old\n");
  const std::string text = fresh_run_conflict(name);
  EXPECT_EQ(text.rfind("ERROR opening file " + name + ": File exists", 0), 0u) << text;
  writable(io).overwrite_old_files = true;
  EXPECT_EQ(fresh_run_conflict(name), "");
  writable(io).overwrite_old_files = false;
  writable(control).try_continue = true;  // a continued run checks later, after its frame search
  EXPECT_EQ(fresh_run_conflict(name), "");
}

TEST(Startup, FinishedLinesNameEveryReasonInOrder) {
  defaults();
  RunState rs;
  writable(timestep).nsteps = 3;
  rs.istep = 4;
  rs.total_time = 10;
  writable(timestep).finish_at_time = 5;
  EXPECT_EQ(finished_lines(rs),
            "\n ------------------------FINISHED--------------------------\n"
            "    because required number of steps has been reached\n"
            "    because required model time has been reached\n\n");
  rs.istep = 3;
  rs.total_time = 5;  // equal is not past
  EXPECT_EQ(finished_lines(rs), "\n ------------------------FINISHED--------------------------\n\n");
}

TEST(Fields, SwitchedOffFeaturesHoldOneElementAndConductivityGrowsWithMagma) {
  defaults();
  writable(grid).nxtot = writable(grid).gl.nxpn = 4;
  writable(grid).nytot = writable(grid).gl.nypn = 1;
  writable(grid).nztot = writable(grid).gl.nzpn = 3;
  writable(grid).nbtot = writable(grid).gl.nbpn = 1;
  FieldArrays f;
  RunState rs;
  allocate_grid_fields(f, rs);
  allocate_viscosity_fields(f);
  allocate_age_fields(f);
  const std::size_t npts = 6 * 3 * 5;
  EXPECT_EQ(f.temp.size(), npts);
  EXPECT_EQ(f.u.size(), 4u * 7 * 4 * 5);
  EXPECT_EQ(f.rho(0, 0, 0, 1), 1.0);
  EXPECT_EQ(f.conductivity.size(), 3 * npts);
  EXPECT_EQ(f.eta.size(), npts * viscostuff.nviscpoints);
  EXPECT_EQ(f.eta(2, 0, 1, 1, 1), 1.0);
  for (std::size_t n : {f.fmelt.size(), f.vmelt.size(), f.ut.size(), f.grav.size(), f.cont_nrc.size(),
                        f.stressgs.size(), f.age.size(), f.agesurf.size(), rs.diag.fmean.size()})
    EXPECT_EQ(n, 1u);
  EXPECT_EQ(f.stressgs(1, 1, 1, 1), 1.0);
  EXPECT_FALSE(f.zfs.allocated());
  EXPECT_FALSE(f.comp_corr.allocated());
  EXPECT_EQ(f.p_static.lbound(1), -1);
  EXPECT_EQ(f.p_static.ubound(1), 3);
  EXPECT_EQ(f.enprof.extent(1), 6);
  deallocate_all_fields(f);
  EXPECT_FALSE(f.temp.allocated());

  writable(meltstuff).magma_effective_tcond = true;
  writable(control).melting = true;
  writable(meltstuff).nmeltfields = 0;
  allocate_grid_fields(f, rs);
  EXPECT_EQ(f.conductivity.size(), 6 * npts);
  EXPECT_EQ(f.fmelt.size(), 0u);  // melting without melt fields
  EXPECT_EQ(f.vmelt.size(), 2 * npts);
  deallocate_all_fields(f);
}

}  // namespace
}  // namespace orv
