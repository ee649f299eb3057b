/*
 * Checks small numeric and text helpers against fixed answers, mostly at their edges: overflow,
 * ties, NaN, empty input and cut-off values. The two searches take a plain pointer with a count
 * and a stride, and return a zero-based index counted in strides, not in array elements. The
 * routines that print are tested by capturing stdout and checking the order and content of the
 * text.
 */
#include "parallel/utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "parallel/field_layout.hpp"

namespace orv {
namespace {

TEST(Utilities, CnumPadsAndMarksOverflow) {
  // A number too large for the width becomes all stars, so 100000 fails in five digits but fits in
  // seven. A small negative number spoils only its last digit: -3 gives 0000*.
  const struct {
    int n;
    const char* five;
    const char* seven;
  } cases[] = {
      {0, "00000", "0000000"},     {7, "00007", "0000007"},         {10, "00010", "0000010"},
      {42, "00042", "0000042"},    {99, "00099", "0000099"},        {100, "00100", "0000100"},
      {12345, "12345", "0012345"}, {99999, "99999", "0099999"},     {100000, "*****", "0100000"},
      {-3, "0000*", "000000*"},    {9999999, "*****", "9999999"},   {10000000, "*****", "*******"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cnum(c.n), c.five) << c.n;
    EXPECT_EQ(cnum7(c.n), c.seven) << c.n;
  }
}

TEST(Utilities, IclosestKeepsLowerIndexOnTiesAndUsesStride) {
  // The 99.0 entries are fillers that a stride of 2 must skip; the search sees 0, 1, 2, 3.
  const std::vector<double> b = {0.0, 99.0, 1.0, 99.0, 2.0, 99.0, 3.0, 99.0};
  EXPECT_EQ(iclosest(1.5, 4, b.data(), 2), 1);  // 1.0 and 2.0 equally near
  EXPECT_EQ(iclosest(2.6, 4, b.data(), 2), 3);
  EXPECT_EQ(iclosest(-5.0, 4, b.data(), 2), 0);
  EXPECT_EQ(iclosest(50.0, 1, b.data(), 2), 0);  // n <= 1
  const std::vector<double> withnan = {5.0, std::nan(""), 4.0};
  // The NaN neither wins nor stops the search: 4.0 at index 2 still beats 5.0.
  EXPECT_EQ(iclosest(0.0, 3, withnan.data(), 1), 2);
}

TEST(Utilities, JustbelowFindsInterval) {
  const std::vector<double> b = {1.0, 2.0, 3.0, 4.0};
  // The result is the last index whose value is strictly below a, or 0 if there is none. A value
  // equal to a node belongs to the interval under it: 2.0 gives 0, while 2.5 gives 1. With n = 2
  // the search ends at index 1 even for 9.0.
  const struct {
    double a;
    int n;
    int want;
  } cases[] = {
      {1.0, 4, 0}, {0.5, 4, 0}, {1.5, 4, 0}, {2.0, 4, 0}, {2.5, 4, 1}, {3.5, 4, 2}, {9.0, 4, 3}, {9.0, 2, 1}, {9.0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(justbelow(c.a, c.n, b.data(), 1), c.want) << c.a << " n=" << c.n;
  const std::vector<double> strided = {1.0, -7.0, 2.0, -7.0, 3.0, -7.0};
  EXPECT_EQ(justbelow(2.5, 3, strided.data(), 2), 1);
}

TEST(Utilities, ErfnrValues) {
  EXPECT_NEAR(erfnr(0.0), -3.0e-8, 1e-9);
  EXPECT_NEAR(erfnr(1.0), 0.84270079, 2e-8);
  for (double x = -4.0; x <= 4.0; x += 0.125) {
    EXPECT_NEAR(erfnr(x), std::erf(x), 2.4e-7) << x;
    // The approximation gives about -3e-8 at zero, not 0, so odd symmetry cannot hold there. The
    // step 0.125 is exact in binary, so the loop hits 0.0 exactly and this test catches it.
    if (x != 0.0) {
      EXPECT_DOUBLE_EQ(erfnr(-x), -erfnr(x)) << x;
    }
  }
}

TEST(Utilities, GuardedExponentials) {
  EXPECT_EQ(uexp(-80.0), std::exp(-80.0));
  // The cut-off is strict: -80 itself is still computed, anything lower gives exactly zero.
  EXPECT_EQ(uexp(-80.0001), 0.0);
  EXPECT_EQ(uexp(1.0), std::exp(1.0));
  // The result is capped at about a tenth of the largest double and floored at about ten times the
  // smallest normal one, so it stays finite and non-zero. NaN gets the floor value.
  EXPECT_EQ(expsafe(1000.0), 1.7976931348622903e307);
  EXPECT_EQ(expsafe(std::nan("")), 2.2250738585072413e-307);
  EXPECT_EQ(expsafe(-706.09383343927), 2.2250738585072413e-307);
  EXPECT_EQ(expsafe(-1000.0), 2.2250738585072413e-307);
  EXPECT_EQ(expsafe(0.5), std::exp(0.5));
  EXPECT_EQ(expsafe(707.4801278003899), std::exp(707.4801278003899));
}

TEST(Utilities, RandomSeedingIsReproducibleAndDrawsStayInRange) {
  RankRandom a;
  std::vector<double> first;
  for (int k = 0; k < 100; ++k) first.push_back(a.range(-2.0, 3.0));
  // A second generator built the same way must repeat the first one's draws exactly, hence the
  // comparison without tolerance.
  RankRandom b;
  for (int k = 0; k < 100; ++k) EXPECT_EQ(b.range(-2.0, 3.0), first[k]);
  double lo = 1e9, hi = -1e9;
  for (double v : first) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -2.0);
  EXPECT_LT(hi, 3.0);
  EXPECT_GT(hi - lo, 4.0);  // spreads over the range
  for (int k = 0; k < 1000; ++k) {
    const double u = a.uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(Utilities, CheckMatrixReportsZeroRowsAndColumns) {
  FArray<double, 2> m{Range{1, 3}, Range{1, 3}};
  m(1, 1) = 1.0;
  m(1, 3) = 2.0;
  m(3, 1) = std::nan("");  // counts as non-zero
  testing::internal::CaptureStdout();
  check_matrix(m, 3);
  const std::string out = testing::internal::GetCapturedStdout();
  // Row 2 is empty; column 2 is empty.
  const auto row = out.find("ERROR: zero row");
  const auto col = out.find("ERROR: zero column");
  const auto fin = out.find("finished checking matrix for zeros");
  ASSERT_NE(row, std::string::npos);
  ASSERT_NE(col, std::string::npos);
  ASSERT_NE(fin, std::string::npos);
  EXPECT_LT(row, col);
  EXPECT_LT(col, fin);
  // Row 3 holds only the NaN, so a second message would appear here if NaN were taken for zero.
  EXPECT_EQ(out.find("ERROR: zero row", row + 1), std::string::npos);
  EXPECT_EQ(out.find("ERROR: zero column", col + 1), std::string::npos);
  // The text between the two messages belongs to the row report and must name row 2.
  EXPECT_NE(out.substr(row, col - row).find('2'), std::string::npos);
  EXPECT_NE(out.substr(col, fin - col).find('2'), std::string::npos);
}

TEST(Utilities, DispFieldPrintsEveryPointWithGhostsAndComponents) {
  // nx = 2, ny = nz = 0, one block, two components: x runs -1..2, y and z
  // -1..0, so 16 points, each printed with its indices, block and both values.
  const int nx = 2, ny = 0, nz = 0, nb = 1, nc = 2;
  const int npts = (nx + 2) * (ny + 2) * (nz + 2) * nb;
  std::vector<double> a(static_cast<std::size_t>(npts * nc));
  // Each value encodes its storage position, so a wrong loop order shows up in the printed
  // numbers. Multiples of 0.5 are exact and survive printing and reading back.
  for (std::size_t e = 0; e < a.size(); ++e) a[e] = 0.5 * static_cast<double>(e);
  geominfo g;
  g.nnodes = 1;
  g.nxpn = nx;
  g.nypn = ny;
  g.nzpn = nz;
  g.nbpn = nb;
  testing::internal::CaptureStdout();
  disp_field(FView<const double, 5>(a.data(), multi_layout(g, nc)), g, nc);
  std::istringstream out(testing::internal::GetCapturedStdout());
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(out, line);) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(npts));  // one process: no NODE line
  // x fastest; the second component follows the whole first one.
  EXPECT_EQ(rows[0], (std::vector<double>{-1, -1, -1, 1, 0.0, 0.5 * npts}));
  // Point 3 is the end of the first x line: 0.5 * 3 = 1.5, and 0.5 * (16 + 3) = 9.5 for the second
  // component.
  EXPECT_EQ(rows[3], (std::vector<double>{2, -1, -1, 1, 1.5, 0.5 * (npts + 3)}));
  EXPECT_EQ(rows[7], (std::vector<double>{2, 0, -1, 1, 3.5, 0.5 * (npts + 7)}));
  EXPECT_EQ(rows[15], (std::vector<double>{2, 0, 0, 1, 7.5, 0.5 * (npts + 15)}));
}

}  // namespace
}  // namespace orv
