// Local extremes with their NaN rules, the depth-band mean and the size
// checks of the field transfer, on one process.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/farray.hpp"
#include "halo_test_grid.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/field_transfer.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double huge = std::numeric_limits<double>::max();

TEST(FieldStats, MinmaxSkipsNaN) {
  struct Case {
    std::vector<double> a;
    double lo, hi;
  };
  const Case cases[] = {
      {{3, nan, -1, 2}, -1, 3},
      {{nan, 5}, 5, 5},
      {{}, huge, -huge},
  };
  for (const Case& c : cases) {
    double lo, hi;
    minmax(c.a, lo, hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
  }
  const double all_nan[2] = {nan, nan};
  double lo, hi;
  minmax(all_nan, lo, hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
}

TEST(FieldStats, LocalExtremesFoldInTheMiddleCell) {
  testgrid::Shape s;
  testgrid::build(s);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<double, 4> a(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1});
  a.fill(5.0);
  a(nx / 2, ny / 2, nz / 2, 1) = 1.0;
  a(0, 0, 0, 1) = nan;
  a(-1, 0, 0, 1) = -100.0;  // ghosts never count
  double lo, hi;
  field_minmax(as_components(a.view()), 0, g, lo, hi);
  EXPECT_EQ(lo, 1.0);
  EXPECT_EQ(hi, 5.0);
  // A NaN middle cell is replaced by the first number.
  a(nx / 2, ny / 2, nz / 2, 1) = nan;
  field_minmax(as_components(a.view()), 0, g, lo, hi);
  EXPECT_EQ(lo, 5.0);
  EXPECT_EQ(hi, 5.0);
}

TEST(FieldStats, DepthBandMean) {
  testgrid::Shape s;
  s.nztot = 4;  // layers 0.25 deep; layer 3 is the top one
  testgrid::build(s);
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn;
  FArray<double, 4> a(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1});
  FArray<double, 4> ed(Range{-1, nx}, Range{-1, ny}, Range{-1, nz}, Range{1, 1});
  for (int iz = -1; iz <= nz; ++iz)
    for (int iy = -1; iy <= ny; ++iy)
      for (int ix = -1; ix <= nx; ++ix) {
        a(ix, iy, iz, 1) = 1 + iz;
        ed(ix, iy, iz, 1) = 1;
      }
  double lo, hi;
  // Layers 1 and 2 wholly inside the band.
  EXPECT_NEAR(gfield_volmean_radial_bloc(a, g, lo, hi, 0.25, 0.75, "mean"), 2.5, 1e-12);
  EXPECT_EQ(lo, 1.0);
  EXPECT_EQ(hi, 4.0);
  // Half of the top layer counts as well.
  EXPECT_NEAR(gfield_volmean_radial_bloc(a, g, lo, hi, 0.125, 0.75, "mean"),
              (0.5 * 4 + 2 + 3) / 2.5, 1e-12);
  EXPECT_NEAR(gfield_volmean_radial_bloc(a, g, lo, hi, 0.125, 0.75, "rms "),
              std::sqrt((0.5 * 16 + 4 + 9) / 2.5), 1e-12);
  EXPECT_NEAR(gfield_volmean_radial_bloc_eff(a, ed, g, lo, hi, 0.25, 0.75, "mlog"),
              std::sqrt(6.0), 1e-12);
  // A zero in a layer outside the band counts for the minimum only.
  a(0, 0, 0, 1) = 0;
  EXPECT_NEAR(gfield_volmean_radial_bloc(a, g, lo, hi, 0.25, 0.75, "mlog"), std::sqrt(6.0),
              1e-12);
  EXPECT_EQ(lo, 0.0);
}

TEST(FieldTransfer, MismatchedGridsOrBoundsEndTheRun) {
  testgrid::Shape s;
  testgrid::build(s);
  const geominfo& g = grid.gl;
  // A record of half the width on as many processes: another global grid.
  geominfo half = g;
  half.nxpn = g.nxpn / 2;
  FArray<double, 5> from(multi_layout(g, 1)), to(multi_layout(half, 1)), two(multi_layout(g, 2));
  EXPECT_ENDS_RUN(field_to_fewer_cpus(from, 0, g, to, half), "Error in field_to_fewer_cpus");
  EXPECT_ENDS_RUN(field_to_more_cpus(from, 0, g, to, half), "Error in field_to_more_cpus");
  EXPECT_ENDS_RUN(field_to_fewer_cpus(from, 0, g, two, g), "ERROR in field_to_fewer_cpus: field bounds");
  EXPECT_ENDS_RUN(field_to_more_cpus(from, 1, g, from, g), "ERROR in field_to_more_cpus: field bounds");
}

}  // namespace
}  // namespace orv
