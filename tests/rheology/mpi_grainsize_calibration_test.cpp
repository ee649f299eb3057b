// The calibrated creep prefactors under mpirun: process 0 alone runs the
// calibration column, and every process ends the rheology set-up with its
// results (prefactors, rescaled activation volumes, calibrated jumps) and
// with the growth law of phase 1 that the calibration chose.
// mpi-procs: 2
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "creep_tables.hpp"
#include "parallel/message.hpp"
#include "rheology/setup_viscosity.hpp"
#include "state/grainsizeparameters.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "state/viscostuff.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "tracers/tracer_test_run.hpp"

namespace orv {
namespace {

TEST(MpiGrainSizeCalibration, EveryProcessHoldsTheCalibratedRheology) {
  // The calibration writes its diagnostic files into the working folder.
  const testsupport::ScratchDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);

  TracerStore ts;
  tracertest::Box box;
  box.nx = box.ny = 4;
  box.nz = 16;
  tracertest::start(box, ts, [] {
    writable(control).dimensional_units = true;
    writable(bcs).topt_val = 300.0;
    writable(control).phase_changes = true;
    writable(tracerstuff).ntracers = 64;
    writable(tracerstuff).tracers_temperature = true;
    writable(tracerstuff).track_grainsize = true;
    writable(grainsizeparameters).renormrheoparstoanticipategs = true;
    viscostuff_t& v = writable(viscostuff);
    v.phase_dep_eeta = v.deta_p_correct_jumps = true;
    v.diffusion_creep = v.dislocation_creep = true;
    rheotest::uniform_creep(3e5, 5.3e5, 2e-5, 6e-5);
    v.deta_p(2, 1) = 30.0;
    v.t0_eta = 1600.0;
    v.d0_eta = 150e3;
    v.eta0 = 1e21;
  });
  ASSERT_GE(phase_change.nphase_systems, 1);
  testing::internal::CaptureStdout();
  setup_viscosity();
  const std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::current_path(here);

  const viscostuff_t& v = viscostuff;
  const grainsizeparameters_t& gp = grainsizeparameters;
  if (mynode_global() == 0) {
    EXPECT_NE(out.find("Reference viscosity and activation volumes recomputed"), std::string::npos) << out;
    EXPECT_NE(out.find(" lyr sys  Ediff"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("gs_calibration_33.dat")));
  }
  // The slow growth law of phase 1 holds everywhere.
  EXPECT_EQ(gp.gg_k0(1), 3981100.0);
  EXPECT_EQ(gp.gg_p(1), 4.5);
  EXPECT_EQ(gp.gg_e(1), 414000.0);
  // The jumps now live in the prefactors; volumes are rescaled downwards.
  const int nl = refstat.nlyr(1);
  for (int j = 1; j <= nl; ++j) EXPECT_EQ(v.deta_p(j, 1), 1.0);
  EXPECT_GT(v.v_eta(2, 1, 1), 0.0);
  EXPECT_LT(v.v_eta(2, 1, 1), 6e-5);
  EXPECT_GT(v.rheopref(1, 4, 1), 0.0);

  // Every calibrated value is the same on every process.
  std::vector<double> values = {v.rheopref(1, 4, 1), v.rheopref(2, 4, 1), gp.gg_k0(1), gp.gg_p(1), gp.gg_e(1)};
  for (int j = 1; j <= nl; ++j)
    for (int m = 1; m <= 2; ++m) {
      values.push_back(v.a_eta(m, j, 1));
      values.push_back(v.v_eta(m, j, 1));
    }
  std::vector<double> hi = values, lo = values;
  grhigh(hi.data(), static_cast<int>(hi.size()), grid.gl);
  grlow(lo.data(), static_cast<int>(lo.size()), grid.gl);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(hi[i], lo[i]) << "value " << i;
    EXPECT_TRUE(std::isfinite(values[i])) << "value " << i;
  }
}

}  // namespace
}  // namespace orv
