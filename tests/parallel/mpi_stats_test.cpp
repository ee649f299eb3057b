// mpi-procs: 1 2 4 8
// Global field statistics on 1, 2, 4 and 8 processes equal, to rounding,
// those of the same grid held whole by one process, with the NaN rules
// (extremes skip NaN, sums propagate it), on a box and on the Yin-Yang
// shell (owned ranges, overlap weights).
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "base/farray.hpp"
#include "halo_test_grid.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "parallel/message.hpp"

namespace orv {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

using Field = FArray<double, 5>;

Field make_field(const geominfo& g, int xyghost, int nc) {
  return Field(Range{-1, g.nxpn + xyghost}, Range{-1, g.nypn + xyghost}, Range{-1, g.nzpn}, Range{1, g.nbpn},
               Range{1, nc});
}

// A positive field with structure in every direction; one NaN cell in layer
// 1 and one zero cell in layer 2, both in the middle rows of block 1.
double value(int gx, int gy, int gz, int gb, int ic) {
  const int mid = grid.nytot / 2;
  if (gx == 3 && gy == mid && gz == 1 && gb == 1 && ic == 1) return nan;
  if (gx == 2 && gy == mid + 1 && gz == 2 && gb == 1) return 0.0;
  return 1.5 + std::sin(0.7 * gx + 0.3 * gb) * std::cos(0.4 * gy - 0.2 * ic) + 0.1 * gz;
}

Field fill(const geominfo& g, int xyghost, int nc) {
  Field a = make_field(g, xyghost, nc);
  for (int ic = 1; ic <= nc; ++ic)
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = -1; iz <= g.nzpn; ++iz)
        for (int iy = -1; iy <= g.nypn + xyghost; ++iy)
          for (int ix = -1; ix <= g.nxpn + xyghost; ++ix)
            a(ix, iy, iz, ib, ic) = value(g.ix0 + ix, g.iy0 + iy, g.iz0 + iz, g.ib0 + ib, ic);
  return a;
}

// The test field with its NaN cell set to 1.
Field fill_without_nan(const geominfo& g) {
  Field b = fill(g, 0, 1);
  for (double& x : b) x = std::isnan(x) ? 1.0 : x;
  return b;
}

// The grid of the statistics: an 8 x 8 x 8 box, or the Yin-Yang shell of
// 16 x 48 x 4 cells (nxtot, nytot, nztot).
void build_box_or_shell(bool yinyang) {
  testgrid::Shape s;
  s.yinyang = yinyang;
  s.minoverlap = yinyang;
  s.nxtot = yinyang ? 16 : 8;
  s.nytot = yinyang ? 48 : 8;
  s.nztot = yinyang ? 4 : 8;
  testgrid::build(s);
}

// Results of every statistic on one record.
std::vector<double> statistics(const geominfo& g) {
  const int nzt = g.nnz * g.nzpn;
  const Field a = fill(g, 0, 1);
  const Field v = fill(g, 1, 4);
  Field dens = fill(g, 0, 1);
  for (double& d : dens) d = std::isnan(d) ? 1.0 : 2.0 + d;
  const Field b = fill_without_nan(g);

  std::vector<double> out;
  for (const char* fn : {"mean", "abs ", "mlog"}) {
    std::vector<double> p(3 * (nzt + 1));
    gfield_zprof(a, 0, g, p, fn);
    out.insert(out.end(), p.begin(), p.end());
  }
  for (const char* fn : {"vec ", "hvec"}) {
    std::vector<double> p(3 * nzt);
    gfield_zprof(v, 1, g, p, fn);
    out.insert(out.end(), p.begin(), p.end());
  }
  double lo, hi;
  out.push_back(gfield_volmean(component(a.view(), 1), g, lo, hi));
  out.insert(out.end(), {lo, hi});
  out.push_back(gfield_massmean(component(b.view(), 1), component(dens.view(), 1), g, lo, hi));
  out.insert(out.end(), {lo, hi});
  out.push_back(gfield_rms(component(b.view(), 1), g, true));
  out.push_back(gfield_rms(component(b.view(), 1), g, false));
  out.push_back(rhsratio_rms(component(b.view(), 1), component(dens.view(), 1), g, false));
  out.push_back(rhsratio_rms(component(b.view(), 1), component(dens.view(), 1), g, true));
  out.push_back(gvec_rmsminmax(v, g, lo, hi));
  out.insert(out.end(), {lo, hi});
  return out;
}

bool same(double x, double y) {
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
  return std::abs(x - y) <= 1e-12 * std::max(1.0, std::abs(y));
}

TEST(FieldStats, SameOnEveryProcessCount) {
  for (bool yy : {false, true}) {
    build_box_or_shell(yy);
    const geominfo& g = grid.gl;
    geominfo whole;
    testgrid::build_whole(whole);
    const std::vector<double> got = statistics(g);
    const std::vector<double> ref = statistics(whole);
    ASSERT_EQ(got.size(), ref.size());
    int bad = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
      if (!same(got[k], ref[k])) ++bad;
      EXPECT_TRUE(same(got[k], ref[k])) << "yinyang " << yy << " result " << k << ": " << got[k] << " vs "
                                        << ref[k];
      if (bad > 5) break;
    }
    // The NaN cell makes its layer mean NaN but not the extremes.
    EXPECT_TRUE(std::isnan(ref[3 * 1]));
    EXPECT_FALSE(std::isnan(ref[3 * 1 + 1]));
    // The zero cell: geometric-mean profile minimum is the smallest normal number.
    const int nzt = whole.nzpn;
    EXPECT_NEAR(ref[2 * 3 * (nzt + 1) + 3 * 2 + 1], 2.2250738585072014e-308, 1e-320);

    // Global extremes over every interior cell and removal of the layer means.
    Field a = fill(g, 0, 1);
    double lo, hi;
    gfield_minmax(component(a.view(), 1), lo, hi);
    double hmax = -1;
    const Field aw = fill(whole, 0, 1);
    for (int ib = 1; ib <= whole.nbpn; ++ib)
      for (int iz = 0; iz < whole.nzpn; ++iz)
        for (int iy = 0; iy < whole.nypn; ++iy)
          for (int ix = 0; ix < whole.nxpn; ++ix)
            if (!std::isnan(aw(ix, iy, iz, ib, 1))) hmax = std::max(hmax, aw(ix, iy, iz, ib, 1));
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, hmax);
    Field b = fill_without_nan(g);
    global_rm_hmean(component(b.view(), 1));
    std::vector<double> prof(3 * (nzt + 1));
    const Field bw = fill_without_nan(whole);
    gfield_zprof(bw, 0, whole, prof, "mean");
    int wrong = 0;
    for (int ib = 1; ib <= g.nbpn; ++ib)
      for (int iz = -1; iz <= g.nzpn; ++iz)
        for (int iy = -1; iy <= g.nypn; ++iy)
          for (int ix = -1; ix <= g.nxpn; ++ix) {
            const int gz = g.iz0 + iz;
            const double orig = bw(g.ix0 + ix, g.iy0 + iy, gz, g.ib0 + ib, 1);
            const double expect = iz == -1 ? orig : orig - prof[3 * gz];
            if (!same(b(ix, iy, iz, ib, 1), expect)) ++wrong;
          }
    if (g.nnodes > 1) gisum(&wrong, 1, g);
    EXPECT_EQ(wrong, 0) << "global_rm_hmean, yinyang " << yy;
    deallocate_geominfo(whole);
  }
}

TEST(FieldStats, UniformFieldAndNaNRules) {
  for (bool yy : {false, true}) {
    build_box_or_shell(yy);
    const geominfo& g = grid.gl;
    const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn, nzt = g.nnz * nz;
    const double c = -2.5;
    Field a = make_field(g, 0, 1);
    a.fill(c);
    // The top ghost layer carries the top-wall value of the plain profile.
    if (g.top)
      for (int ib = 1; ib <= nb; ++ib)
        for (int iy = 0; iy < ny; ++iy)
          for (int ix = 0; ix < nx; ++ix) a(ix, iy, nz, ib, 1) = 7.0;
    // A cell no process owns (the other block covers it) never counts.
    if (yy && g.xmside && g.ymside) a(0, 0, 0, 1, 1) = 1e30;

    std::vector<double> p(3 * (nzt + 1));
    gfield_zprof(a, 0, g, p, "mean");
    for (int k = 0; k < nzt; ++k)
      for (int m = 0; m < 3; ++m) EXPECT_NEAR(p[3 * k + m], c, 1e-12) << "layer " << k;
    for (int m = 0; m < 3; ++m) EXPECT_NEAR(p[3 * nzt + m], 7.0, 1e-12);
    double lo, hi;
    EXPECT_NEAR(gfield_volmean(component(a.view(), 1), g, lo, hi), c, 1e-12);
    EXPECT_EQ(lo, c);
    EXPECT_EQ(hi, c);
    EXPECT_NEAR(gfield_massmean(component(a.view(), 1), component(a.view(), 1), g, lo, hi), c, 1e-12);
    EXPECT_NEAR(gfield_rms(component(a.view(), 1), g, false), std::abs(c), 1e-12);
    EXPECT_NEAR(gfield_rms(component(a.view(), 1), g, true), std::abs(c), 1e-12);
    gfield_minmax(component(a.view(), 1), lo, hi);
    EXPECT_EQ(hi, yy ? 1e30 : c) << "every interior cell counts here";

    // A NaN speed makes the RMS NaN while the extremes stay numbers; an
    // all-NaN field has NaN global extremes.
    Field v = make_field(g, 1, 4);
    v.fill(1.0);
    if (g.me == g.nnodes - 1) v(nx / 2, ny / 2, nz / 2, 1, 1) = nan;
    const double vrms = gvec_rmsminmax(v, g, lo, hi);
    EXPECT_TRUE(std::isnan(vrms));
    EXPECT_NEAR(lo, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(hi, std::sqrt(3.0), 1e-12);
    a.fill(nan);
    gfield_minmax(component(a.view(), 1), lo, hi);
    EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  }
}

}  // namespace
}  // namespace orv
