// The air-tracer treatment on one process: a cell short of air tracers with
// no air tracer to copy ends the run, a store without room for the copies
// grows, and the air velocities need stored stencils.
#include <gtest/gtest.h>

#include <vector>

#include "parallel/field_layout.hpp"
#include "state/iterpars.hpp"
#include "state/settings_writer.hpp"
#include "stokes/air_velocities.hpp"
#include "stokes/stencils.hpp"
#include "support/death_test_output.hpp"
#include "tracer_test_run.hpp"
#include "tracers/air_tracers.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {
namespace {

// A 4x4x8 box with a quarter of air, its air field (the top two layers),
// and a store of `records` records holding one tracer of type `type` in the
// top cell of the first column.
FArray<double, 5> air_box(TracerStore& ts, int records, double type) {
  tracertest::start(tracertest::Box{4, 4, 8, true}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 2048;
    writable(bcs).air_layer = true;
    writable(bcs).air_thickness = 0.25;
  });
  writable(control).quiet = true;
  allocate_tracer_store(ts, records);
  const geominfo& g = grid.gl;
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields));
  c.fill(0.0);
  for (int iz = 6; iz <= 8; ++iz)
    for (int iy = -1; iy <= g.nypn; ++iy)
      for (int ix = -1; ix <= g.nxpn; ++ix) c(ix, iy, iz, 1, comppars.c_air) = 1.0;
  const std::vector<double> r = tracertest::tracer_record(0.5 * grid.dx, 0.5 * grid.dy, 0.95, type, 1.0);
  EXPECT_EQ(add_oldtracer(ts, r.data(), 1), 0);
  return c;
}

TEST(AirTracers, NoAirTracerToCopyEndsTheRun) {
  TracerStore ts;
  FArray<double, 5> c = air_box(ts, 1000, 0.5);
  EXPECT_ENDS_RUN(air_ntracers_equalise(ts, c.view(), /*draw_step=*/-1), "ERROR: no air tracer in cell");
}

TEST(AirTracers, AStoreWithoutRoomForTheCopiesGrows) {
  TracerStore ts;
  FArray<double, 5> c = air_box(ts, 40, air_tracer_type);
  testing::internal::CaptureStdout();
  air_ntracers_equalise(ts, c.view(), /*draw_step=*/-1);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(ts.ntrl(1), 40);
  EXPECT_LE(ts.ntrl(1), ts.ntrpn_max);
  for (int i = 1; i <= ts.ntrl(1); ++i) EXPECT_EQ(ts.tra(tracerstuff.typepos, i, 1), air_tracer_type);
}

TEST(AirTracers, AirVelocitiesNeedStoredStencils) {
  TracerStore ts;
  air_box(ts, 10, air_tracer_type);
  const geominfo& g = grid.gl;
  writable(bcs).free_surface_duretz = true;
  writable(iterpars).store_stencil = false;
  FArray<double, 6> a(stencil_layout(g));
  FArray<double, 5> u(vp_layout(g.nxpn, g.nypn, g.nzpn, g.nbpn));
  EXPECT_ENDS_RUN(fill_air_velocities(u.view(), a.view(), g, g.nxpn, g.nypn, g.nzpn, g.nbpn, iterpars.store_stencil),
                  "ERROR in fill_air_velocity: stencil not stored");
  writable(bcs).free_surface_duretz = false;
}

}  // namespace
}  // namespace orv
