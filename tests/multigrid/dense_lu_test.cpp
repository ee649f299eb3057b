// Dense LU kit: solutions against LAPACK's dgesv on random systems (both
// A x = b and A^T x = b), the condition estimate against the exact 1-norm
// condition, the pivot and zero-pivot rules, and the memory refusal of a
// direct solve's matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/farray.hpp"
#include "multigrid/dense_lu.hpp"
#include "support/death_test_output.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace orv {
namespace {

using Matrix = FArray<double, 2>;

// Leading dimension lda > n, so the solver must honour it.
Matrix random_matrix(int n, int lda, std::mt19937_64& gen) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix a(Range{1, lda}, Range{1, n});
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= lda; ++i) a(i, j) = i <= n ? u(gen) : std::nan("");
  return a;
}

double norm1(const Matrix& a, int n) {
  double m = 0;
  for (int j = 1; j <= n; ++j) {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += std::abs(a(i, j));
    m = std::max(m, s);
  }
  return m;
}

TEST(DenseLu, SolvesAsLapackAndEstimatesTheCondition) {
  std::mt19937_64 gen(20261217);
  for (int n : {1, 2, 7, 40, 150}) {
    const int lda = n + 3;
    const Matrix a0 = random_matrix(n, lda, gen);
    Matrix a = a0;
    FArray<int, 1> ipvt(Range{1, n});
    FArray<double, 1> z(Range{1, n}), b(Range{1, n}), bt(Range{1, n});
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 1; i <= n; ++i) bt(i) = b(i) = u(gen);
    const FArray<double, 1> rhs = b;
    double rcond = -1;
    dgeco(a.view(), n, ipvt.view(), rcond, z.view());
    dgesl(a.view(), n, ipvt.view(), b.view(), 0);
    dgesl(a.view(), n, ipvt.view(), bt.view(), 1);

    // LAPACK on the leading block.
    std::vector<double> al(static_cast<std::size_t>(n) * n), bl(rhs.begin(), rhs.end());
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) al[(i - 1) + static_cast<std::size_t>(j - 1) * n] = a0(i, j);
    std::vector<int> piv(n);
    int one = 1, info = -1;
    dgesv_(&n, &one, al.data(), &n, piv.data(), bl.data(), &n, &info);
    ASSERT_EQ(info, 0);
    double xmax = 0, diff = 0, rt = 0;
    for (int i = 1; i <= n; ++i) {
      xmax = std::max(xmax, std::abs(bl[i - 1]));
      diff = std::max(diff, std::abs(b(i) - bl[i - 1]));
      double r = -rhs(i);  // (A^T x - rhs)(i)
      for (int k = 1; k <= n; ++k) r += a0(k, i) * bt(k);
      rt = std::max(rt, std::abs(r));
    }
    EXPECT_LT(diff / xmax, 1e-10) << "n = " << n;
    EXPECT_LT(rt, 1e-10) << "n = " << n;

    // Exact 1-norm of the inverse from n solves; the estimate is a lower
    // bound of it, so rcond is at least the true reciprocal condition.
    double inorm = 0;
    for (int j = 1; j <= n; ++j) {
      FArray<double, 1> e(Range{1, n});
      e(j) = 1;
      dgesl(a.view(), n, ipvt.view(), e.view(), 0);
      double s = 0;
      for (int i = 1; i <= n; ++i) s += std::abs(e(i));
      inorm = std::max(inorm, s);
    }
    const double exact = 1 / (norm1(a0, n) * inorm);
    EXPECT_GE(rcond, exact * (1 - 1e-12)) << "n = " << n;
    EXPECT_LE(rcond, 10 * exact) << "n = " << n;
    EXPECT_GT(rcond, 1e-6) << "n = " << n;  // the systems are well-conditioned

    // The single-precision names give the same results.
    Matrix as = a0;
    FArray<int, 1> ps(Range{1, n});
    double rs = -1;
    sgeco(as.view(), n, ps.view(), rs, z.view());
    EXPECT_EQ(rs, rcond);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(ps(i), ipvt(i));
  }
}

TEST(DenseLu, IdentityHasConditionOne) {
  const int n = 5;
  Matrix a(Range{1, n}, Range{1, n});
  for (int i = 1; i <= n; ++i) a(i, i) = 1;
  FArray<int, 1> ipvt(Range{1, n});
  FArray<double, 1> z(Range{1, n});
  double rcond = 0;
  dgeco(a.view(), n, ipvt.view(), rcond, z.view());
  EXPECT_DOUBLE_EQ(rcond, 1.0);
  int info = -1;
  dgefa(a.view(), n, ipvt.view(), info);
  EXPECT_EQ(info, 0);
  for (int k = 1; k <= n; ++k) EXPECT_EQ(ipvt(k), k);
}

// Pivot ties go to the first row; a zero column gives a zero pivot, a zero
// condition estimate, and n = 1 a plain division.
TEST(DenseLu, PivotRules) {
  struct Case {
    std::vector<double> cols;  // by columns
    int info;
    int ipvt1;
  };
  const std::vector<Case> cases = {
      {{0, 3, -3, 1, 2, 0, 4, 1, 1}, 0, 2},  // tie between rows 2 and 3
      {{1, 2, 3, 0, 0, 0, 1, 0, 2}, 2, 3},   // second column zero
      {{0}, 1, 1},                           // n = 1, zero
      {{4}, 0, 1},                           // n = 1
  };
  for (const Case& c : cases) {
    const int n = c.cols.size() == 1 ? 1 : 3;
    Matrix a(Range{1, n}, Range{1, n});
    std::copy(c.cols.begin(), c.cols.end(), a.data());
    Matrix ac = a;
    FArray<int, 1> ipvt(Range{1, n});
    FArray<double, 1> z(Range{1, n});
    int info = -1;
    dgefa(a.view(), n, ipvt.view(), info);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(ipvt(1), c.ipvt1);
    EXPECT_EQ(ipvt(n), n);
    double rcond = -1;
    dgeco(ac.view(), n, ipvt.view(), rcond, z.view());
    if (c.info != 0) {
      EXPECT_EQ(rcond, 0.0);
    }
  }
  Matrix a(Range{1, 1}, Range{1, 1});
  a(1, 1) = 4;
  FArray<int, 1> ipvt(Range{1, 1});
  FArray<double, 1> b(Range{1, 1});
  b(1) = 8;
  int info = -1;
  dgefa(a.view(), 1, ipvt.view(), info);
  dgesl(a.view(), 1, ipvt.view(), b.view(), 0);
  EXPECT_EQ(b(1), 2.0);
}

TEST(DenseLu, MatrixThatDoesNotFitIsRefused) {
  EXPECT_EQ(dense_matrix_bytes(46341), 8ULL * 46341 * 46341);  // beyond 32-bit counts
  EXPECT_EQ(dense_matrix_bytes(std::int64_t{1} << 40), std::numeric_limits<std::uint64_t>::max());
  const Matrix small = allocate_dense_matrix(3, "test_direct");
  EXPECT_EQ(small.extent(1), 3);
  EXPECT_EQ(small.extent(2), 3);
  EXPECT_EQ(small(3, 3), 0.0);
  EXPECT_ENDS_RUN(allocate_dense_matrix(2000000, "test_direct"),
                  "ERROR in test_direct: dense matrix of order 2000000 needs 32000000000000 bytes, more than the");
  EXPECT_ENDS_RUN(allocate_dense_matrix(std::int64_t{1} << 40, "test_direct"),
                  "dense matrix of order 1099511627776 needs more than 2\\^64 bytes");
}

}  // namespace
}  // namespace orv
