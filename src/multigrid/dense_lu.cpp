#include "multigrid/dense_lu.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "base/fatal.hpp"

namespace orv {

namespace {

// Stride-1 vector kernels on raw column pointers (the level-1 operations of
// the factorisation); lengths are 64-bit.
using len_t = std::ptrdiff_t;

// 0-based index of the first element of largest absolute value.
len_t idamax(len_t n, const double* x) {
  len_t best = 0;
  double m = std::abs(x[0]);
  for (len_t i = 1; i < n; ++i)
    if (std::abs(x[i]) > m) {
      m = std::abs(x[i]);
      best = i;
    }
  return best;
}

double dasum(len_t n, const double* x) {
  double s = 0.0;
  for (len_t i = 0; i < n; ++i) s += std::abs(x[i]);
  return s;
}

void daxpy(len_t n, double alpha, const double* x, double* y) {
  if (alpha == 0.0) return;
  for (len_t i = 0; i < n; ++i) y[i] += alpha * x[i];
}

double ddot(len_t n, const double* x, const double* y) {
  double s = 0.0;
  for (len_t i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

void dscal(len_t n, double alpha, double* x) {
  for (len_t i = 0; i < n; ++i) x[i] *= alpha;
}

// Column j (1-based) of the matrix as a 0-based pointer to its element
// (1, j): element (i, j) is col(j)[i - 1].
struct Columns {
  double* base;
  len_t lda;
  double* col(len_t j) const { return base + (j - 1) * lda; }
};

void check_matrix(const FView<const double, 2>& a, int n, const char* routine) {
  ORV_CHECK(n >= 1, routine, "matrix order " + std::to_string(n) + " is not positive");
  ORV_CHECK(a.lbound(1) == 1 && a.lbound(2) == 1 && a.ubound(1) >= n && a.ubound(2) >= n, routine,
            "matrix bounds (" + std::to_string(a.lbound(1)) + ":" + std::to_string(a.ubound(1)) + "," +
                std::to_string(a.lbound(2)) + ":" + std::to_string(a.ubound(2)) + ") do not hold order " +
                std::to_string(n));
}

template <class T>
void check_vector(const FView<T, 1>& v, int n, const char* what, const char* routine) {
  ORV_CHECK(v.lbound(1) == 1 && v.ubound(1) >= n, routine,
            std::string(what) + " bounds (" + std::to_string(v.lbound(1)) + ":" + std::to_string(v.ubound(1)) +
                ") do not hold " + std::to_string(n) + " values");
}

// Divides z by its 1-norm and returns the factor applied.
double normalise(len_t n, double* z) {
  const double s = 1.0 / dasum(n, z);
  dscal(n, s, z);
  return s;
}

}  // namespace

void dgefa(FView<double, 2> a, int n, FView<int, 1> ipvt, int& info) {
  check_matrix(a, n, "dgefa");
  check_vector(ipvt, n, "pivot", "dgefa");
  const Columns m{a.data(), a.extent(1)};
  info = 0;
  for (len_t k = 1; k <= n - 1; ++k) {
    double* ck = m.col(k);
    // Pivot: first row of largest magnitude among k..n.
    const len_t l = idamax(n - k + 1, ck + (k - 1)) + k;
    ipvt(k) = static_cast<int>(l);
    if (ck[l - 1] == 0.0) {
      info = static_cast<int>(k);
      continue;
    }
    if (l != k) std::swap(ck[l - 1], ck[k - 1]);
    dscal(n - k, -1.0 / ck[k - 1], ck + k);
    // The updates end at the last non-zero multiplier: in a banded matrix
    // (the direct Stokes system) the rest of the column is zero, and adding
    // zero changes nothing, so the result is that of the full update.
    len_t len = n - k;
    while (len > 0 && ck[k + len - 1] == 0.0) --len;
    // Row elimination, column by column.
    for (len_t j = k + 1; j <= n; ++j) {
      double* cj = m.col(j);
      const double t = cj[l - 1];
      if (l != k) {
        cj[l - 1] = cj[k - 1];
        cj[k - 1] = t;
      }
      daxpy(len, t, ck + k, cj + k);
    }
  }
  ipvt(n) = n;
  if (m.col(n)[n - 1] == 0.0) info = n;
}

void dgeco(FView<double, 2> a, int n, FView<int, 1> ipvt, double& rcond, FView<double, 1> z) {
  check_matrix(a, n, "dgeco");
  check_vector(z, n, "work vector", "dgeco");
  const Columns m{a.data(), a.extent(1)};
  double* zz = z.data();  // zz[k - 1] is z(k)
  auto akk = [&](len_t k) { return m.col(k)[k - 1]; };

  // 1-norm of A.
  double anorm = 0.0;
  for (len_t j = 1; j <= n; ++j) anorm = std::max(anorm, dasum(n, m.col(j)));

  int info = 0;
  dgefa(a, n, ipvt, info);

  // Solve U^T w = e, the signs of e chosen so that w grows. Row k of U is
  // read along the columns k+1..n.
  double ek = 1.0;
  for (len_t j = 0; j < n; ++j) zz[j] = 0.0;
  for (len_t k = 1; k <= n; ++k) {
    if (zz[k - 1] != 0.0) ek = std::copysign(ek, -zz[k - 1]);
    if (std::abs(ek - zz[k - 1]) > std::abs(akk(k))) {
      const double s = std::abs(akk(k)) / std::abs(ek - zz[k - 1]);
      dscal(n, s, zz);
      ek *= s;
    }
    double wk = ek - zz[k - 1];
    double wkm = -ek - zz[k - 1];
    double s = std::abs(wk);
    double sm = std::abs(wkm);
    if (akk(k) != 0.0) {
      wk /= akk(k);
      wkm /= akk(k);
    } else {
      wk = 1.0;
      wkm = 1.0;
    }
    if (k < n) {
      for (len_t j = k + 1; j <= n; ++j) {
        const double akj = m.col(j)[k - 1];
        sm += std::abs(zz[j - 1] + wkm * akj);
        zz[j - 1] += wk * akj;
        s += std::abs(zz[j - 1]);
      }
      if (s < sm) {
        const double t = wkm - wk;
        wk = wkm;
        for (len_t j = k + 1; j <= n; ++j) zz[j - 1] += t * m.col(j)[k - 1];
      }
    }
    zz[k - 1] = wk;
  }
  normalise(n, zz);

  // Solve L^T y = w.
  for (len_t k = n; k >= 1; --k) {
    if (k < n) zz[k - 1] += ddot(n - k, m.col(k) + k, zz + k);
    if (std::abs(zz[k - 1]) > 1.0) dscal(n, 1.0 / std::abs(zz[k - 1]), zz);
    const len_t l = ipvt(k);
    std::swap(zz[l - 1], zz[k - 1]);
  }
  normalise(n, zz);
  double ynorm = 1.0;

  // Solve L v = y.
  for (len_t k = 1; k <= n; ++k) {
    const len_t l = ipvt(k);
    const double t = zz[l - 1];
    zz[l - 1] = zz[k - 1];
    zz[k - 1] = t;
    if (k < n) daxpy(n - k, t, m.col(k) + k, zz + k);
    if (std::abs(zz[k - 1]) > 1.0) {
      const double s = 1.0 / std::abs(zz[k - 1]);
      dscal(n, s, zz);
      ynorm *= s;
    }
  }
  ynorm *= normalise(n, zz);

  // Solve U z = v.
  for (len_t k = n; k >= 1; --k) {
    if (std::abs(zz[k - 1]) > std::abs(akk(k))) {
      const double s = std::abs(akk(k)) / std::abs(zz[k - 1]);
      dscal(n, s, zz);
      ynorm *= s;
    }
    zz[k - 1] = akk(k) != 0.0 ? zz[k - 1] / akk(k) : 1.0;
    daxpy(k - 1, -zz[k - 1], m.col(k), zz);
  }
  ynorm *= normalise(n, zz);

  rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

void dgesl(FView<const double, 2> a, int n, FView<const int, 1> ipvt, FView<double, 1> b, int job) {
  check_matrix(a, n, "dgesl");
  check_vector(ipvt, n, "pivot", "dgesl");
  check_vector(b, n, "right-hand side", "dgesl");
  const len_t lda = a.extent(1);
  const double* base = a.data();
  auto col = [&](len_t j) { return base + (j - 1) * lda; };
  double* bb = b.data();  // bb[k - 1] is b(k)

  if (job == 0) {
    // L y = b, then U x = y.
    for (len_t k = 1; k <= n - 1; ++k) {
      const len_t l = ipvt(k);
      const double t = bb[l - 1];
      if (l != k) {
        bb[l - 1] = bb[k - 1];
        bb[k - 1] = t;
      }
      daxpy(n - k, t, col(k) + k, bb + k);
    }
    for (len_t k = n; k >= 1; --k) {
      bb[k - 1] /= col(k)[k - 1];
      daxpy(k - 1, -bb[k - 1], col(k), bb);
    }
  } else {
    // U^T y = b, then L^T x = y.
    for (len_t k = 1; k <= n; ++k) bb[k - 1] = (bb[k - 1] - ddot(k - 1, col(k), bb)) / col(k)[k - 1];
    for (len_t k = n - 1; k >= 1; --k) {
      bb[k - 1] += ddot(n - k, col(k) + k, bb + k);
      const len_t l = ipvt(k);
      if (l != k) std::swap(bb[l - 1], bb[k - 1]);
    }
  }
}

// The single-precision names of the kit work on 64-bit reals as well.
void sgefa(FView<double, 2> a, int n, FView<int, 1> ipvt, int& info) { dgefa(a, n, ipvt, info); }
void sgeco(FView<double, 2> a, int n, FView<int, 1> ipvt, double& rcond, FView<double, 1> z) {
  dgeco(a, n, ipvt, rcond, z);
}
void sgesl(FView<const double, 2> a, int n, FView<const int, 1> ipvt, FView<double, 1> b, int job) {
  dgesl(a, n, ipvt, b, job);
}

std::uint64_t dense_matrix_bytes(std::int64_t n) {
  if (n <= 0) return 0;
  const auto u = static_cast<std::uint64_t>(n);
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  if (u > most / 8 / u) return most;
  return 8 * u * u;
}

FArray<double, 2> allocate_dense_matrix(std::int64_t n, const char* routine) {
  ORV_CHECK(n >= 1, routine, "dense matrix of order " + std::to_string(n) + " is empty");
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  const std::uint64_t memory =
      pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page) : 0;
  const std::uint64_t bytes = dense_matrix_bytes(n);
  ORV_CHECK(
      n <= std::numeric_limits<int>::max() && bytes <= memory, routine,
      "dense matrix of order " + std::to_string(n) + " needs " +
          (bytes == std::numeric_limits<std::uint64_t>::max() ? std::string("more than 2^64") : std::to_string(bytes)) +
          " bytes, more than the " + std::to_string(memory) + " bytes of memory of this machine");
  const int m = static_cast<int>(n);
  return FArray<double, 2>(Range{1, m}, Range{1, m});
}

}  // namespace orv
