// Felsic-crust sources: the class of a point in the two pressure-temperature
// windows, and the point file of a process with one line per cell in the
// order blocks, x, y, z.
#include "melting/ttg_source.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/settings_writer.hpp"
#include "support/scratch_files.hpp"
#include "tracers/tracer_test_run.hpp"

namespace orv {
namespace {

TEST(TtgSource, ClassOfAPoint) {
  struct Case {
    double t, p, h2o, basalt;
    int want;
  };
  const Case cases[] = {
      {1100, 1.0e9, 0.6, 0.6, 1},          // window 1 at 1 GPa exactly
      {1100, 1.0e9 + 1e3, 0.6, 0.6, 2},    // just above 1 GPa
      {1100, 1.0e9, 0.5, 0.6, 0},          // water not above one half
      {1100, 1.0e9, 0.6, 0.5, 0},          // basalt not above one half
      {1273.15, 3.0e9, 0.6, 0.6, 3},       // window 1 too cold a limit, window 2 holds
      {1273.15, 2.0e9, 0.6, 0.6, 0},       // below window 2's pressure bound
      {1400, 4.5e9, 0.6, 0.6, 0},          // above window 2's temperature bound
      {1300, 5.1e9, 0.6, 0.6, 0},          // above 5 GPa
      {900, 0.5e9, 0.6, 0.6, 0},           // too cold for window 1
  };
  for (const Case& c : cases) EXPECT_EQ(ttg_class(c.t, c.p, c.h2o, c.basalt), c.want) << c.t << " " << c.p;
}

TEST(TtgSource, ClassesAndPointFileOfTheCells) {
  TracerStore ts;
  tracertest::start(tracertest::Box{2, 2, 2, false}, ts, [] {
    writable(tracerstuff).imode_tra = "even";
    writable(tracerstuff).ntracers = 1;
    writable(tracerstuff).basalt_harzburgite = true;
    writable(tracerstuff).traceelements = writable(tracerstuff).traceelement_water = true;
  });
  const geominfo& g = grid.gl;
  FArray<double, 4> src(scalar_layout(g)), t(scalar_layout(g));
  FArray<double, 5> c(multi_layout(g, comppars.ncompfields)), u(vp_layout(g));
  src.fill(-7.0);
  c.fill(0.6);
  u.fill(0.0);
  // Cell (ix, iy, iz) = (1, 0, 1) in window 2, (0, 1, 0) in window 1 above
  // 1 GPa, the rest too cold.
  t.fill(500.0);
  t(1, 0, 1, 1) = 1273.15;
  u(1, 0, 1, 1, 4) = 3.0e9;
  t(0, 1, 0, 1) = 1100;
  u(0, 1, 0, 1, 4) = 1.1e9;
  checkttgformation(src, t, c, u, g);
  EXPECT_EQ(src(1, 0, 1, 1), 3.0);
  EXPECT_EQ(src(0, 1, 0, 1), 2.0);
  EXPECT_EQ(src(0, 0, 0, 1), 0.0);
  EXPECT_EQ(src(-1, 0, 0, 1), -7.0);  // ghosts untouched
  EXPECT_EQ(src(0, 0, 2, 1), -7.0);

  const testsupport::ScratchDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  std::filesystem::create_directory("+hdf5");
  record_ttg_ascii(src, t, c, u, g, 12);
  const std::string text = testsupport::read_file("+hdf5/TTG_points_core00000time00012");
  std::filesystem::current_path(here);
  std::istringstream in(text);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 8u) << text;
  // z fastest, then y, then x: (0,1,0) is line 2, (1,0,1) line 5.
  auto expect_row = [&](std::size_t k, std::vector<double> want) {
    ASSERT_EQ(rows[k].size(), want.size()) << text;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(rows[k][i], want[i], 1e-12 * (1 + std::abs(want[i])));
  };
  expect_row(2, {1.1e9, 1100, 0.6, 0.6, 2});
  expect_row(5, {3.0e9, 1273.15, 0.6, 0.6, 3});
  expect_row(0, {0, 500, 0.6, 0.6, 0});
}

}  // namespace
}  // namespace orv
