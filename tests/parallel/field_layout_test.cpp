/*
 * Checks that field bounds derived from a grid record's local sizes have the expected form, and
 * that a field with other bounds ends the run. The layout functions turn a record into bounds, and
 * check_layout compares a view with them and names the calling routine in its error. The last test
 * goes through the halo exchanges and statistics themselves, passing a coarse field with a fine
 * record.
 */
#include "parallel/field_layout.hpp"

#include <gtest/gtest.h>

#include "parallel/field_stats.hpp"
#include "parallel/halo_exchange.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// Sets the local cell counts only and allocates no arrays, which is enough for computing bounds.
geominfo level(int nx, int ny, int nz, int nb) {
  geominfo g;
  g.nxpn = nx;
  g.nypn = ny;
  g.nzpn = nz;
  g.nbpn = nb;
  return g;
}

TEST(FieldLayout, BoundsOfEachKindFromTheLocalSizes) {
  const geominfo g = level(4, 3, 8, 2);
  // Scalars run from -1 to n. Velocity-pressure fields reach n + 1 in x and y but not in z, and a
  // layer has no z range.
  EXPECT_EQ(layout_text(scalar_layout(g)), "(-1:4,-1:3,-1:8,1:2)");
  EXPECT_EQ(layout_text(vp_layout(g)), "(-1:5,-1:4,-1:8,1:2,1:4)");
  EXPECT_EQ(layout_text(multi_layout(g, 3)), "(-1:4,-1:3,-1:8,1:2,1:3)");
  EXPECT_EQ(layout_text(layer_layout(g)), "(-1:4,-1:3,1:2)");
}

TEST(FieldLayout, MatchingViewPasses) {
  const geominfo g = level(2, 1, 4, 1);
  FArray<double, 4> a(scalar_layout(g));
  check_layout(a.view(), scalar_layout(g), "gfield_rms");
  // The same array seen through a const reference, so read-only views are covered too.
  const FArray<double, 4>& ca = a;
  check_layout(ca.view(), scalar_layout(g), "gfield_rms");
}

TEST(FieldLayoutDeathTest, MismatchEndsTheRunNamingTheRoutine) {
  const geominfo fine = level(4, 4, 4, 1), coarse = level(2, 2, 2, 1);
  FArray<double, 4> a(scalar_layout(coarse));
  EXPECT_ENDS_RUN(check_layout(a.view(), scalar_layout(fine), "exchange_sides"),
                  testsupport::literal("ERROR in exchange_sides: field bounds (-1:2,-1:2,-1:2,1:1), expected "
                                       "(-1:4,-1:4,-1:4,1:1)"));
  // An array that was never allocated has no bounds to print and gets its own message.
  FArray<double, 5> none;
  EXPECT_ENDS_RUN(check_layout(none.view(), vp_layout(fine), "gvec_rmsminmax"),
                  testsupport::literal("ERROR in gvec_rmsminmax: field not allocated, expected"));
}

// A field of another level passed to a halo exchange or a statistic ends
// the run before anything is read or sent, naming the routine.
TEST(FieldLayoutDeathTest, WrongBoundsReachingAnInterfaceEndTheRun) {
  const geominfo fine = level(4, 4, 4, 1), coarse = level(2, 2, 2, 1);
  FArray<double, 4> t(scalar_layout(coarse));
  FArray<double, 5> u(vp_layout(coarse));
  const std::string bounds = "field bounds (-1:2,-1:2,-1:2,1:1), expected (-1:4,-1:4,-1:4,1:1)";
  double lo = 0, hi = 0;
  EXPECT_ENDS_RUN(exchange_sides_scalar(t, fine), testsupport::literal("ERROR in exchange_sides_scalar: " + bounds));
  EXPECT_ENDS_RUN(exchange_zpside(t, fine), testsupport::literal("ERROR in exchange_zpside: " + bounds));
  EXPECT_ENDS_RUN(exchange_sides(u, fine, 1, 5), testsupport::literal("ERROR in exchange_sides: field bounds"));
  // Here the record belongs to the field's own level; the changed third argument alone has to end
  // the run.
  EXPECT_ENDS_RUN(exchange_sides(u, coarse, 0, 5), testsupport::literal("ERROR in exchange_sides: field bounds"));
  EXPECT_ENDS_RUN(gfield_volmean(t, fine, lo, hi), testsupport::literal("ERROR in gfield_volmean: " + bounds));
  EXPECT_ENDS_RUN(gfield_rms(t, fine, true), testsupport::literal("ERROR in gfield_rms: " + bounds));
}

}  // namespace
}  // namespace orv
