// The tomography model: trilinear lookup (exact for a field linear in
// depth, latitude and longitude, also on the last grid planes), the range
// checks, the refusal of a short model file, and the fill of a field on a
// grid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "conditions/check_bcs.hpp"
#include "output/tomography.hpp"
#include "parallel/halo_test_grid.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "support/death_test_output.hpp"
#include "support/scratch_files.hpp"

namespace orv {
namespace {

// Depth 0..3000 km by 500, latitude -90..90 by 30, longitude 0..360 by 45,
// six properties.
double prop(int p, double depth, double lat, double lon) { return p * 100 + 0.01 * depth + 0.5 * lat - 0.25 * lon; }

// Builds a model file in memory: ten header numbers, then 6 * 9 * 7 * 7 = 2646 values with depth
// running fastest, followed by latitude, longitude and property, 21248 bytes in all. nprop_claimed
// changes only the header, and cut drops bytes from the end, so either one makes header and data
// disagree.
std::string model_bytes(int nprop_claimed = 6, std::size_t cut = 0) {
  const double head[10] = {0, 500, 3000, -90, 30, 90, 0, 45, 360, static_cast<double>(nprop_claimed)};
  std::vector<double> v(head, head + 10);
  for (int p = 1; p <= 6; ++p)
    for (int o = 0; o <= 8; ++o)
      for (int a = 0; a <= 6; ++a)
        for (int d = 0; d <= 6; ++d) v.push_back(prop(p, d * 500.0, -90 + a * 30.0, o * 45.0));
  std::string s(reinterpret_cast<const char*>(v.data()), v.size() * 8);
  return s.substr(0, s.size() - cut);
}

TEST(Tomography, TrilinearLookupAndRangeChecks) {
  ::testsupport::ScratchDir d;
  ::testsupport::write_file(d.file("m.bin"), model_bytes());
  const tomography_model m = read_tomography_model(d.file("m.bin"));
  // The counts follow from first value, step and last value in the header: 3000 / 500 + 1 = 7
  // depths, 180 / 30 + 1 = 7 latitudes and 360 / 45 + 1 = 9 longitudes.
  EXPECT_EQ(m.nde, 7);
  EXPECT_EQ(m.nla, 7);
  EXPECT_EQ(m.nlo, 9);
  // Points are listed as depth, latitude, longitude, while the lookup takes latitude, longitude,
  // depth. The second and third points are the two extreme corners of the model, where the upper
  // one has no grid plane beyond it.
  const double pts[][3] = {{1234, -12.5, 100.1}, {0, -90, 0}, {3000, 90, 360}, {2999.9, 89.99, 359.5}};
  for (const auto& q : pts)
    for (int p = 1; p <= 2; ++p)
      EXPECT_NEAR(darsel_interpolate(m, q[1], q[2], q[0], p), prop(p, q[0], q[1], q[2]), 1e-9);
  EXPECT_ENDS_RUN(darsel_interpolate(m, 0, 0, 100, 7), "ERROR: physical properties asked not stored in the model");
  EXPECT_ENDS_RUN(darsel_interpolate(m, 0, 0, 3000.5, 1), "ERROR: model not defined at this depth  +3000\\.50* ");
  EXPECT_ENDS_RUN(darsel_interpolate(m, -91, 0, 100, 1), "ERROR: model not defined at this latitude  +-91\\.0* ");
  EXPECT_ENDS_RUN(darsel_interpolate(m, 0, 361, 100, 1), "ERROR: model not defined at this longitude +361\\.0* ");
  ::testsupport::write_file(d.file("short.bin"), model_bytes(6, 8));
  // One 8-byte value is missing at the end; the message must name the file.
  EXPECT_ENDS_RUN(read_tomography_model(d.file("short.bin")), "short.bin");
  ::testsupport::write_file(d.file("claims.bin"), model_bytes(7));
  // A seventh property is claimed but not stored, which leaves the data 9 * 7 * 7 = 441 values
  // short.
  EXPECT_ENDS_RUN(read_tomography_model(d.file("claims.bin")), "claims.bin");
}

TEST(Tomography, FillsAField) {
  testgrid::build({4, 8, 4});
  ::testsupport::ScratchDir d;
  ::testsupport::write_file(d.file("Tinv_model.bin"), model_bytes());
  // With a domain depth of 1 this makes the box 2000 km deep, inside the model's 0 to 3000 km.
  writable(grid).d_dimensional = 2.0e6;
  const geominfo& g = grid.gl;
  FArray<double, 4> field(Range{-1, g.nxpn}, Range{-1, g.nypn}, Range{-1, g.nzpn}, Range{1, g.nbpn});
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // darsel_file_read is given no path, so the test moves into the folder that holds Tinv_model.bin
  // and goes back before the folder is removed.
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  testing::internal::CaptureStdout();
  darsel_file_read(field, 5, WallValues{});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_NE(out.find(" Reading composition from Darsel Holvint's file"), std::string::npos);
  EXPECT_EQ(out.find("hoge"), std::string::npos);
  constexpr double pi = 3.141592653589793;
  for (int iz = 0; iz < g.nzpn; ++iz)
    for (int iy = 0; iy < g.nypn; ++iy)
      for (int ix = 0; ix < g.nxpn; ++ix) {
        const double th = (ix + g.ix0 + 0.5) * g.dx + grid.theta0, ph = (iy + g.iy0 + 0.5) * g.dy + grid.phi0;
        double lon = ph * 180 / pi;
        // The model's longitudes run from 0 to 360, so an angle of -45 degrees is looked up at
        // 315.
        if (ph < 0) lon += 360;
        // Height is turned into depth below the top, then from metres into the model's kilometres.
        const double depth = (grid.domain_depth - g.z(1, iz)) * grid.d_dimensional * 0.001;
        EXPECT_NEAR(field(ix, iy, iz, 1), prop(5, depth, th * 180 / pi - 90, lon), 1e-6);
      }
}

}  // namespace
}  // namespace orv
