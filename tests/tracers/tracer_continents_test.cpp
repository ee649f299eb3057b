// Continents on tracers, one process: continent centres by arrangement,
// the continent code of points (craton, belts, sutures, continental crust,
// depth limits), angular distances on the sphere, and tracers placed on
// continents carrying the class as type and the continent number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "state/contstuff.hpp"
#include "state/settings_writer.hpp"
#include "tracer_test_run.hpp"
#include "tracers/tracer_continents.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {
namespace {

using tracertest::Box;

// A 3-D unit box; continents of radius 0.2 on a lattice, cratons 0.2 deep.
void start_box(const Box& b = Box{8, 8, 8, false}) {
  // The store goes out of scope on return; the callers need only the global grid and settings that
  // stay set up behind it.
  TracerStore ts;
  tracertest::start(b, ts, [] { writable(tracerstuff).imode_tra = "even"; });
  // A fresh contstuff drops the belts, sutures, crust or taper a previous case switched on, so it
  // has to come before the assignments below.
  writable(contstuff) = contstuff_t();
  writable(contstuff).ncont = 4;
  for (int i = 1; i <= 16; ++i) writable(contstuff).cont_radius(i) = 0.2;
  writable(contstuff).distribution_mode = "auto";
  writable(contstuff).imode_cont = "simple";
  writable(tracerstuff).d_archean = 0.2;
  writable(tracerstuff).d_proterozoic = 0.15;
  writable(tracerstuff).d_phanerozoic = 0.1;
  writable(tracerstuff).d_ccrust = 0.05;
}

TEST(TracerContinents, CentresFollowTheArrangement) {
  start_box();
  // Both counts expect the same 2 by 2 lattice with x varying first: centres at (1 - 0.5) / 2 =
  // 0.25 and (2 - 0.5) / 2 = 0.75. The fill with -1 marks entries that were not written, which the
  // check of entry 5 relies on.
  for (int n : {4, 5}) {
    writable(contstuff).ncont = n;
    writable(contstuff).cont_xy.fill(-1.0);
    get_cont_init_loc();
    const double want[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int i = 1; i <= 4; ++i) {
      EXPECT_DOUBLE_EQ(contstuff.cont_xy(1, i), want[i - 1][0]) << n;
      EXPECT_DOUBLE_EQ(contstuff.cont_xy(2, i), want[i - 1][1]) << n;
    }
    EXPECT_EQ(contstuff.cont_xy(1, 5), -1.0) << "only the lattice entries are written";
  }
  // 2-D x-z: evenly along x.
  start_box(Box{8, 1, 8, false});
  writable(contstuff).ncont = 2;
  get_cont_init_loc();
  EXPECT_DOUBLE_EQ(contstuff.cont_xy(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(contstuff.cont_xy(1, 2), 0.75);
}

TEST(TracerContinents, CodeOfAPoint) {
  struct Case {
    const char* what;
    std::function<void()> set;
    double x, y, depth;
    // Continent number times 1000 plus the class: 4013 is class 13 on continent 4. Off the
    // continents the number is 0, so the tapered margin gives plain 1.
    int code;
  };
  const auto none = [] {};
  // Continent 1 is centred at 0.25 and reaches from 0.05 to 0.45 in x. The belt point x = 0.08
  // lies 0.17 from the centre, within the outer 0.05 of the radius 0.2; at depth 0.18 it is below
  // the belt's 0.15 though still above the craton's 0.2. The suture point is 0.005 off the centre,
  // inside half the width 0.02.
  const std::vector<Case> cases = {
      {"craton of continent 1", none, 0.3, 0.3, 0.1, 1013},
      {"craton of continent 4", none, 0.7, 0.8, 0.1, 4013},
      {"between the continents", none, 0.5, 0.5, 0.1, 0},
      {"at the surface", none, 0.3, 0.3, 0.0, 0},
      {"at the craton base", none, 0.3, 0.3, 0.2, 1013},
      {"below the craton", none, 0.3, 0.3, 0.21, 0},
      {"belt", [] { writable(contstuff).proterozoic_belts = true; writable(contstuff).w_belt_prot = 0.05; }, 0.08, 0.3, 0.1, 1014},
      {"belt below its depth", [] { writable(contstuff).proterozoic_belts = true; writable(contstuff).w_belt_prot = 0.05; }, 0.08, 0.3,
       0.18, 0},
      {"suture through the centre",
       [] {
         writable(contstuff).phanerozoic_sutures = true;
         writable(contstuff).nsuture = 1;
         writable(contstuff).w_suture_phan = 0.02;
       },
       0.255, 0.3, 0.05, 1015},
      {"continental crust", [] { writable(contstuff).cont_crust = true; }, 0.3, 0.3, 0.02, 1008},
      {"tapered margin in the basalt crust",
       [] {
         writable(contstuff).tapered_edges = true;
         writable(contstuff).taper_angle = 0.5;
         writable(tracerstuff).d_crust = 0.1;
       },
       0.06, 0.3, 0.05, 1},
  };
  for (const Case& c : cases) {
    // Restart for each case: cont_init_tr itself can set d_proterozoic to 0, which would spoil the
    // later belt cases.
    start_box();
    c.set();
    EXPECT_EQ(cont_init_tr(c.x, c.y, grid.domain_depth - c.depth, 1), c.code) << c.what;
  }
  // Without Proterozoic belts or sutures their depth is 0.
  start_box();
  // Called for its side effect on the settings; start_box had set the depth to 0.15.
  cont_init_tr(0.3, 0.3, 0.9, 1);
  EXPECT_EQ(tracerstuff.d_proterozoic, 0.0);
}

TEST(TracerContinents, AngleOnTheSphere) {
  start_box();
  EXPECT_EQ(dot_prod_sph_surf(0.4, 0.7, 0.5, 0.4, 0.7), 0.0);
  // The points share their second angle, so the distance is the difference of the first, 0.5 -
  // 0.3.
  EXPECT_NEAR(dot_prod_sph_surf(0.3, 0.2, 0.5, 0.5, 0.2), 0.2, 1e-12);
}

TEST(TracerContinents, PlacedTracersCarryClassAndNumber) {
  TracerStore ts;
  tracertest::start(Box{8, 8, 8, false}, ts, [] {
    writable(control).cont_tracers = true;
    writable(tracerstuff).imode_tra = "continents";
    writable(tracerstuff).ntracers = 4096;
    writable(contstuff).ncont = 1;
    writable(contstuff).cont_radius(1) = 0.3;
    writable(contstuff).distribution_mode = "auto";
    writable(contstuff).imode_cont = "simple";
    writable(tracerstuff).d_archean = 0.2;
  });
  const tracerstuff_t& t = tracerstuff;
  // A position of 0 would make the index contpos - 1 below read before the record, hence the fatal
  // check.
  ASSERT_GT(t.contpos, 0);
  int on = 0, off = 0;
  for (int i = 1; i <= ts.ntrl(1); ++i) {
    const double* r = ts.record(i, 1);
    const double dx = r[0] - 0.5, dy = r[1] - 0.5, depth = grid.domain_depth - r[2];
    // The simple continent is a square of half-width 0.3 about the box centre, not a disc.
    const bool inside = std::abs(dx) < 0.3 && std::abs(dy) < 0.3 && depth <= 0.2;
    if (inside) {
      ++on;
      EXPECT_EQ(r[t.typepos - 1], 13.0);
      EXPECT_EQ(r[t.contpos - 1], 1.0);
    } else if (std::abs(dx) > 0.31 || std::abs(dy) > 0.31 || depth > 0.21) {
      ++off;
      EXPECT_NE(r[t.typepos - 1], 13.0);
      EXPECT_EQ(r[t.contpos - 1], 0.0);
    }
  }
  // Guards against a loop that checked next to nothing; the continent fills 0.6 * 0.6 * 0.2 =
  // 0.072 of the box, roughly 295 of 4096 tracers.
  EXPECT_GT(on, 100);
  EXPECT_GT(off, 1000);
}

}  // namespace
}  // namespace orv
