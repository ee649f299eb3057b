/*
 * Multiplies, inverts and prints 3x3 matrices, reaching elements through the 1-based at(). The
 * inverse divides cofactors by the result of det3, and both print routines send the text of
 * matrix_rows to the console.
 */
#include "base/mat3x3.hpp"

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"

namespace orv {

Mat3 matmul3(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += at(a, i, k) * at(b, k, j);
      at(c, i, j) = s;
    }
  return c;
}

Mat3 matmul3_bt(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      double s = 0;
      // Swapping the indices of b multiplies by its transpose without building it.
      for (int k = 1; k <= 3; ++k) s += at(a, i, k) * at(b, j, k);
      at(c, i, j) = s;
    }
  return c;
}

double det3(const Mat3& a) {
  return at(a, 1, 1) * (at(a, 2, 2) * at(a, 3, 3) - at(a, 2, 3) * at(a, 3, 2)) +
         at(a, 1, 2) * (at(a, 2, 3) * at(a, 3, 1) - at(a, 2, 1) * at(a, 3, 3)) +
         at(a, 1, 3) * (at(a, 2, 1) * at(a, 3, 2) - at(a, 2, 2) * at(a, 3, 1));
}

void mat3x3inv(const Mat3& a, Mat3& ainv) {
  const double det = det3(a);
  if (det == 0.0) ORV_FAIL(local, "mat3x3inv: det=0");
  // Element (i, j) of the inverse is the cofactor of (j, i) over det.
  auto cof = [&](int i, int j) {
    // The indices wrap round, so the cofactor's sign comes out of their order and needs no
    // separate factor: i = 2 gives i1 = 3 and i2 = 1.
    const int i1 = i % 3 + 1, i2 = (i + 1) % 3 + 1, j1 = j % 3 + 1, j2 = (j + 1) % 3 + 1;
    return at(a, i1, j1) * at(a, i2, j2) - at(a, i1, j2) * at(a, i2, j1);
  };
  // Elements of a are still read while ainv is being filled, so the two must be different
  // matrices.
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) at(ainv, i, j) = cof(j, i) / det;
}

std::string matrix_rows(const Mat3& m) {
  std::string s;
  for (int i = 1; i <= 3; ++i) s += fformat("(3(1pe12.4))", at(m, i, 1), at(m, i, 2), at(m, i, 3));
  return s;
}

void matprint8(const Mat3& m) { console::text(console::each_always, matrix_rows(m)); }
void matprint4(const Mat3& m) { matprint8(m); }

}  // namespace orv
