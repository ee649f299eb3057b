// Continent polygons: the first polygon in the file wins, a point in none is
// 0, a polygon without vertices covers every point that reaches it, explicit
// closure and faulty files stop the run, the map of a box also holds the
// numbers at the rotated positions; and the random suture codes of the
// continental columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../parallel/grid_setup_fixture.hpp"
#include "conditions/continent_polygons.hpp"
#include "conditions/continental_rafts.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

using testsupport::literal;

class ContinentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path);
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  ::testsupport::ScratchDir dir_;
  std::filesystem::path old_;
};

// Continent file lines are "lat lon".
TEST_F(ContinentFiles, NumbersOfPoints) {
  // Continent 4: a square 0..10 (X inside); continent 9: a larger square
  // holding it; continent 7: no vertices; continent 8 is never reached.
  ::testsupport::write_file("c.txt",
                          "4.9 0\n5 5\n6 6\n0 0\n0 10\n10 10\n10 0\n"
                          "9 1000\n25 25\n0 0\n-20 -20\n-20 30\n30 30\n30 -20\n");
  std::vector<continent_polygon_record> polys = read_continent_polygons("c.txt");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].number, 4);  // the first line is a header whatever it holds
  EXPECT_EQ(polys[0].xlat2, 6);
  continent_finder f(polys);
  EXPECT_EQ(f.getcontinent(5, 5), 4);  // in both: the first in the file
  EXPECT_EQ(f.getcontinent(10, 5), 4);  // on a side
  EXPECT_EQ(f.getcontinent(20, 20), 9);
  EXPECT_EQ(f.getcontinent(-60, 120), 0);  // in none
  ::testsupport::write_file("c.txt",
                          "4 1000\n5 5\n6 6\n0 0\n0 10\n10 10\n10 0\n"
                          "7 1000\n1 1\n1 1\n8 1000\n25 25\n0 0\n-20 -20\n-20 30\n30 30\n30 -20\n");
  polys = read_continent_polygons("c.txt");
  continent_finder g(polys);
  EXPECT_EQ(g.getcontinent(5, 5), 4);
  EXPECT_EQ(g.getcontinent(20, 20), 7);
  EXPECT_EQ(g.getcontinent(-60, 120), 7);
}

TEST_F(ContinentFiles, FaultyFilesStop) {
  struct Bad {
    const char* text;
    std::string message;
  };
  const Bad bad[] = {
      {"", "ERROR in get_continentsid: c.txt, holds no continent"},
      {"1 1000\n5 5\n", "ERROR in get_continentsid: c.txt, line 1: header without its two reference points"},
      {"1 1000\n5 5\n5 5\n0 0\n2 1000\n1 1\n", "c.txt, line 5: header without its two reference points"},
      {"1 1000\n5 5\n5 5\n0 0\n0,\n", "c.txt, line 5: expected 2 finite numbers\nError reading data file"},
  };
  for (const Bad& b : bad) {
    ::testsupport::write_file("c.txt", b.text);
    EXPECT_ENDS_RUN(read_continent_polygons("c.txt"), literal(b.message)) << b.text;
  }
  EXPECT_ENDS_RUN(read_continent_polygons("none"), literal("ERROR opening file none: No such file or directory"));
  // Explicit closure: the first vertex repeated at the end.
  ::testsupport::write_file("c.txt", "3 1000\n5 5\n5 5\n0 0\n0 10\n10 10\n0 0\n");
  const std::vector<continent_polygon_record> polys = read_continent_polygons("c.txt");
  continent_finder f(polys);
  EXPECT_ENDS_RUN(f.getcontinent(5, 5),
                  "DefSPolyBndry detecte une erreur:\n sommet +1 +and +4 +ne sont pas distincts\n plaque +3");
}

TEST_F(ContinentFiles, MapOfABoxAndSutures) {
  gridtest::reset();
  writable(grid).shape = "cartesian";
  writable(grid).nxtot = 8;
  writable(grid).nytot = 8;
  writable(grid).nztot = 2;
  writable(grid).aspect_ratio(1) = writable(grid).aspect_ratio(2) = 0.2;  // cells within 15 degrees of the north pole
  gridtest::build();
  // Continent 5 around the equator at longitude 90, where the rotated
  // positions of the box's cells (near the north pole) fall; continent 2
  // around the north pole itself.
  ::testsupport::write_file("conts", "5 1000\n0 90\n0 90\n-30 60\n30 60\n30 120\n-30 120\n"
                                   "2 1000\n90 0\n90 0\n60 0\n60 90\n60 180\n60 -90\n");
  writable(contstuff).polygon_name = "conts";
  writable(bcs).cid.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, 2});
  writable(bcs).cid.fill(-1);
  const geominfo& g = grid.gl;
  get_continentsid(g.nxpn, g.nypn, g.nbpn, 0.0);
  for (int ix = -1; ix <= grid.nxtot; ++ix)
    for (int iy = -1; iy <= grid.nytot; ++iy) {
      EXPECT_EQ(bcs.cid(ix, iy, 1), 2) << ix << " " << iy;
      EXPECT_EQ(bcs.cid(ix, iy, 2), 5) << ix << " " << iy;
    }
  // Suture codes with the default fractions: no 15, about half 14.
  writable(contstuff).suture_fraction(1) = 0.5;
  writable(contstuff).suture_fraction(2) = -1.0;
  writable(contstuff).sid.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot}, Range{1, grid.nbtot});
  writable(bcs).cid(0, 0, 1) = 0;
  get_sutureid(writable(contstuff).sid, g.nxpn, g.nypn, g.nbpn);
  int n13 = 0, n14 = 0, other = 0;
  for (int ix = -1; ix <= grid.nxtot; ++ix)
    for (int iy = -1; iy <= grid.nytot; ++iy) {
      const double s = contstuff.sid(ix, iy, 1);
      if (ix == 0 && iy == 0)
        EXPECT_EQ(s, 0);
      else
        (s == 13 ? n13 : s == 14 ? n14 : other)++;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(n14, 30);
  EXPECT_GT(n13, 30);
  writable(contstuff).sid.deallocate();
  writable(bcs).cid.deallocate();
}

}  // namespace
}  // namespace orv
