// Small 3x3 matrices, stored column by column: m[(i-1) + 3(j-1)] is
// element (i, j).
#pragma once

#include <array>
#include <string>

namespace orv {

using Mat3 = std::array<double, 9>;

// Element (i, j), 1-based.
inline double& at(Mat3& m, int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }
inline double at(const Mat3& m, int i, int j) { return m[(i - 1) + 3 * (j - 1)]; }

inline Mat3 identity3() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

// a b
Mat3 matmul3(const Mat3& a, const Mat3& b);

// a b^T
Mat3 matmul3_bt(const Mat3& a, const Mat3& b);

// Determinant of a.
double det3(const Mat3& a);

// Inverse of a by cofactors; a zero determinant ends the run with
// "mat3x3inv: det=0".
void mat3x3inv(const Mat3& a, Mat3& ainv);

// The three rows of m, one line each, format "(3(1pe12.4))".
std::string matrix_rows(const Mat3& m);

// Prints the rows of m on standard output (matprint4 does the same; both
// names serve their callers).
void matprint8(const Mat3& m);
void matprint4(const Mat3& m);

}  // namespace orv
