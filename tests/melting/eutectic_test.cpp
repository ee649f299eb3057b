// The two-eutectic melting model: the cases of the phase diagram, and the
// conservation of potential temperature and bulk composition.
#include <gtest/gtest.h>

#include "melting/eutectic.hpp"

namespace orv {
namespace {

struct Case {
  double f_old, t_old, c_bulk;
  double f, t, c_sol, c_melt;
};

TEST(Eutectic, DiagramCases) {
  const Case cases[] = {
      {0.0, 2000.0, 0.2, 0.0, 2000.0, 0.2, 0.4},                  // solid below the eutectic at 0.4
      {1.0, 3000.0, 0.2, 1.0, 3000.0, 0.0, 0.2},                  // fully molten (potential 3500)
      {0.0, 2500.0, 0.2, 0.5723805, 2213.81, 0.0, 0.3494},        // on the liquidus of the c = 0 side
      {0.0, 2050.0, 0.5, 0.0, 2050.0, 0.5, 0.583333},             // 0.5 belongs to the eutectic at 0.6
      {0.0, 2500.0, 0.5, 0.4, 2300.0, 0.5, 0.5},                  // the pure compound at its melting point
      {0.0, 2050.0, 0.4, 0.0, 2050.0, 0.4, 0.4},                  // 0.4 to the row c <= 0.4, solid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "f " << c.f_old << " t " << c.t_old << " c " << c.c_bulk);
    const EutecticState s = eutectic_ftc_to_ftcc_bi(c.f_old, c.t_old, c.c_bulk);
    EXPECT_NEAR(s.f, c.f, 1e-7);
    EXPECT_NEAR(s.t, c.t, 1e-2);
    EXPECT_NEAR(s.c_sol, c.c_sol, 1e-4);
    EXPECT_NEAR(s.c_melt, c.c_melt, 1e-4);
  }
}

TEST(Eutectic, AtTheEutecticInNormalisedCoordinates) {
  const EutecticState s = eutectic_triangle_solve(0.5, 100.0, 900.0, 500.0);
  EXPECT_DOUBLE_EQ(s.f, 0.2);
  EXPECT_DOUBLE_EQ(s.t, 0.0);
  EXPECT_DOUBLE_EQ(s.c_melt, 1.0);
  EXPECT_DOUBLE_EQ(s.c_sol, 0.375);
}

// Every row and regime keeps t + 500 f and f c_melt + (1 - f) c_sol.
TEST(Eutectic, ConservesPotentialTemperatureAndBulk) {
  for (double c : {0.1, 0.4, 0.45, 0.5, 0.55, 0.6, 0.8, 0.95})
    for (double tp : {1900.0, 2040.0, 2120.0, 2250.0, 2500.0, 2900.0, 3600.0})
      for (double f_old : {0.0, 0.3}) {
        SCOPED_TRACE(testing::Message() << "c " << c << " tp " << tp << " f_old " << f_old);
        const double t_old = tp - 500.0 * f_old;
        const EutecticState s = eutectic_ftc_to_ftcc_bi(f_old, t_old, c);
        EXPECT_NEAR(s.t + 500.0 * s.f, tp, 1e-9 * tp);
        ASSERT_GE(s.f, 0.0);
        ASSERT_LE(s.f, 1.0);
        if (s.f > 0) {
          EXPECT_NEAR(s.f * s.c_melt + (1.0 - s.f) * s.c_sol, c, 1e-12);
        }
      }
}

}  // namespace
}  // namespace orv
