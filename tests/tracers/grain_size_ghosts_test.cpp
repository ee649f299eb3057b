// The y ghosts of the grain-size damage work and stress at the y walls: a
// geometric extrapolation from the two nearest values inward, and the
// nearest value itself where either of those is not positive.
#include <gtest/gtest.h>

#include <cmath>

#include "base/farray.hpp"
#include "parallel/field_layout.hpp"
#include "tracers/grain_size_evolution.hpp"

namespace orv {
namespace {

TEST(GrainSizeGhosts, GeometricExtrapolationAndItsZeroCase) {
  struct Case {
    double inner, next;  // values at y = 0 and y = 1 (and mirrored at the far side)
    double ghost;
  };
  const Case cases[] = {{2.0, 4.0, 1.0}, {3.0, 3.0, 3.0}, {0.0, 4.0, 0.0}, {2.0, 0.0, 2.0}, {0.0, 0.0, 0.0},
                        {-1.0, 2.0, -1.0}};
  for (const Case& c : cases) {
    FArray<double, 4> a(scalar_layout(1, 2, 1, 1));
    a.fill(7.0);
    a(0, 0, 0, 1) = c.inner;
    a(0, 1, 0, 1) = c.next;
    extrapolate_y_ghosts(a.view(), 1, 2, 1, 1, true, true);
    EXPECT_DOUBLE_EQ(a(0, -1, 0, 1), c.ghost) << c.inner << " " << c.next;
    // The far side extrapolates from y = 1 over y = 0.
    const double far = c.next > 0 && c.inner > 0 ? c.next * c.next / c.inner : c.next;
    EXPECT_DOUBLE_EQ(a(0, 2, 0, 1), far) << c.inner << " " << c.next;
    EXPECT_EQ(a(-1, 0, 0, 1), 7.0);  // x and z ghosts are left alone
    EXPECT_EQ(a(0, 0, 1, 1), 7.0);
  }
  // A side that is not a wall keeps the ghost the exchange brought.
  for (const bool minus : {true, false}) {
    FArray<double, 4> a(scalar_layout(1, 2, 1, 1));
    a.fill(7.0);
    a(0, 0, 0, 1) = 2.0;
    a(0, 1, 0, 1) = 4.0;
    extrapolate_y_ghosts(a.view(), 1, 2, 1, 1, minus, !minus);
    EXPECT_DOUBLE_EQ(a(0, -1, 0, 1), minus ? 1.0 : 7.0);
    EXPECT_DOUBLE_EQ(a(0, 2, 0, 1), minus ? 7.0 : 8.0);
  }
  // One row (2-D x-z): the far ghost reads the near one just written.
  FArray<double, 4> a(scalar_layout(1, 1, 1, 1));
  a.fill(5.0);
  a(0, 0, 0, 1) = 2.0;
  extrapolate_y_ghosts(a.view(), 1, 1, 1, 1, true, true);
  EXPECT_DOUBLE_EQ(a(0, -1, 0, 1), 0.8);
  EXPECT_DOUBLE_EQ(a(0, 1, 0, 1), 5.0);
}

}  // namespace
}  // namespace orv
