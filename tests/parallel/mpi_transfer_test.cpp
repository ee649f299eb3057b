// mpi-procs: 1 2 4 8
// Field transfer between a layout on all processes and one on a quarter of
// them (8 -> 2 -> 8): the gathered sub-blocks are complete, ghost layers
// included, and spreading them back returns every value unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/farray.hpp"
#include "halo_test_grid.hpp"
#include "parallel/decompose.hpp"
#include "parallel/field_transfer.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/level_records.hpp"
#include "parallel/message.hpp"
#include "state/multig.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

using Field = FArray<double, 5>;

Field make_field(const geominfo& g, int xyghost, int nc) {
  return Field(Range{-1, g.nxpn + xyghost}, Range{-1, g.nypn + xyghost}, Range{-1, g.nzpn}, Range{1, g.nbpn},
               Range{1, nc});
}

// Value of global point (gx, gy, gz) of block gb, component ic; ghost
// points outside the domain have values of their own as well.
double code(int gx, int gy, int gz, int gb, int ic) {
  return (gx + 2) + 100.0 * (gy + 2) + 10000.0 * (gz + 2) + 1e6 * gb + 1e7 * ic;
}

// Every point of f holds code() of its global position.
int count_wrong(const Field& f, const geominfo& g, int xyghost, int nc) {
  int bad = 0;
  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = -1; iz <= g.nzpn; ++iz)
        for (int iy = -1; iy <= g.nypn + xyghost; ++iy)
          for (int ix = -1; ix <= g.nxpn + xyghost; ++ix)
            if (f(ix, iy, iz, ib, ic) != code(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, g.ib0 + ib, ic)) ++bad;
  return bad;
}

struct Case {
  bool yinyang;
  int xyghost, nc;
  bool idle_duplicates;
};

TEST(FieldTransfer, ToFewerAndBackReturnsEveryValue) {
  const Case cases[] = {
      {false, 0, 1, true}, {false, 1, 4, true}, {false, 1, 4, false}, {true, 1, 4, true}, {true, 0, 1, false},
  };
  for (const Case& c : cases) {
    testgrid::Shape s;
    s.yinyang = c.yinyang;
    s.nxtot = c.yinyang ? 16 : 8;
    s.nytot = c.yinyang ? 48 : 8;
    s.nztot = c.yinyang ? 4 : 8;
    testgrid::build(s);
    writable(multig).idle_duplicates = c.idle_duplicates;
    const geominfo& gf = grid.gl;

    // The same grid on a quarter of the processes.
    const int ncoarse = std::max(1, gf.nnodes / 4);
    int ncx, ncy, ncz, ncb;
    parallel_decompose(grid.nxtot, grid.nytot, grid.nztot, grid.nbtot, ncoarse, ncx, ncy, ncz, ncb);
    geominfo gc;
    coarse_geominfo(grid.nxtot / ncx, grid.nytot / ncy, grid.nztot / ncz, grid.nbtot / ncb, ncx, ncy, ncz, ncb, gc,
                    gf);

    Field fine = make_field(gf, c.xyghost, c.nc);
    for (int ic = 1; ic <= c.nc; ++ic)
      for (int ib = 1; ib <= gf.nbpn; ++ib)
        for (int iz = -1; iz <= gf.nzpn; ++iz)
          for (int iy = -1; iy <= gf.nypn + c.xyghost; ++iy)
            for (int ix = -1; ix <= gf.nxpn + c.xyghost; ++ix)
              fine(ix, iy, iz, ib, ic) = code(gf.ix0 + ix, gf.iy0 + iy, gf.iz0 + iz, gf.ib0 + ib, ic);

    Field coarse = make_field(gc, c.xyghost, c.nc);
    field_to_fewer_cpus(fine, c.xyghost, gf, coarse, gc);
    int bad[2] = {count_wrong(coarse, gc, c.xyghost, c.nc), 0};

    // Only the first member of each group works on the coarse layout when
    // the duplicates are idle: the others' copies must not matter.
    if (c.idle_duplicates && mynode(gc.comm_duplicate) != 0) coarse.fill(-1.0);
    Field back = make_field(gf, c.xyghost, c.nc);
    field_to_more_cpus(coarse, c.xyghost, gc, back, gf);
    bad[1] = count_wrong(back, gf, c.xyghost, c.nc);
    if (gf.nnodes > 1) gisum(bad, 2, gf);
    EXPECT_EQ(bad[0], 0) << "gathered; yinyang " << c.yinyang << " xyghost " << c.xyghost << " nc " << c.nc;
    EXPECT_EQ(bad[1], 0) << "spread back; yinyang " << c.yinyang << " xyghost " << c.xyghost << " nc " << c.nc
                         << " idle " << c.idle_duplicates;
    deallocate_geominfo(gc);
  }
}

}  // namespace
}  // namespace orv
