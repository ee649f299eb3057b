// mpi-procs: 1 2 4
// The text table of a surface array: one record per surface point of the
// whole run, x fastest, with its cell-centre coordinates (one in a 2-D run)
// and its values in (5es14.5), a record of more than five numbers going on
// over further lines; ghost points never appear.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/format.hpp"
#include "output/ascii_surface.hpp"
#include "parallel/halo_test_grid.hpp"
#include "output_test_support.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

double surface_value(int f, int gx, int gy) { return 10 * f + 0.25 * gx - 0.5 * gy; }

TEST(AsciiSurface, OneRecordPerPointInOrderWithItsCoordinates) {
  struct Case {
    testgrid::Shape shape;
    int nval;
    int lines_per_record;
  };
  const Case cases[] = {{{8, 4, 4}, 4, 2}, {{8, 1, 4}, 2, 1}};
  for (const Case& c : cases) {
    testgrid::build(c.shape);
    const geominfo& g = grid.gl;
    testsupport_mpi::SharedScratch s("orvane_ascii");
    FArray<double, 4> cs(Range{1, c.nval}, Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{1, g.nbpn});
    cs.fill(-999);  // ghosts: must never be written
    for (int y = 0; y < g.nypn; ++y)
      for (int x = 0; x < g.nxpn; ++x)
        for (int f = 1; f <= c.nval; ++f) cs(f, x, y, 1) = surface_value(f, g.ix0 + x, g.iy0 + y);
    const FArray<double, 4>& ccs = cs;
    write_ascii_2dfields(s.stem("run"), "_hf", 7, FView<const double, 4>(ccs.data(), ccs.bounds()), g);
    if (mynode_global() != 0) continue;

    const std::string text = testsupport::read_file(s.stem("run_hf00007.dat"));
    const int nxg = c.shape.nxtot, nyg = c.shape.nytot;
    std::string want;
    for (int y = 0; y < nyg; ++y)
      for (int x = 0; x < nxg; ++x) {
        FmtItems items;
        items.add((x + 0.5) * g.dx);
        if (nyg > 1) items.add((y + 0.5) * g.dy);
        for (int f = 1; f <= c.nval; ++f) items.add(surface_value(f, x, y));
        want += fformat("(5es14.5)", items);
      }
    EXPECT_EQ(text, want) << c.nval;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), nxg * nyg * c.lines_per_record);
    EXPECT_EQ(text.find("-9.99"), std::string::npos);
    // The first record of the 3-D case, as the format writes it.
    if (c.nval == 4) {
      EXPECT_EQ(text.substr(0, 86),
                "   1.25000E-01   1.25000E-01   1.00000E+01   2.00000E+01   3.00000E+01\n   4.00000E+01\n");
    }
  }
}

}  // namespace
}  // namespace orv
