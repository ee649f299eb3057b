// Dense linear algebra for general square matrices: LU factorisation with
// partial pivoting, an estimate of the reciprocal condition number, and the
// solution of A x = b or A^T x = b with the factors (the LINPACK routines of
// the same names and results).
//
// A matrix is a view with bounds (1:lda, 1:m), stored by columns; only its
// leading n x n block is used (lda >= n, m >= n). Offsets are 64-bit, so a
// matrix may hold more than 2^31 elements. After factorisation the view
// holds U in its upper triangle and, below the diagonal of column k, the
// multipliers of step k with their signs reversed; ipvt(k) (1:n) is the row
// exchanged with row k at step k.
//
// The s-routines give the same results on the same data as the d-routines.
#pragma once

#include <cstdint>

#include "base/farray.hpp"

namespace orv {

// Factorises a in place. info is 0, or the last step k whose pivot was
// exactly zero (that column is left unreduced; a solve then divides by 0).
void dgefa(FView<double, 2> a, int n, FView<int, 1> ipvt, int& info);

// Factorises a in place (through dgefa, whose info is not passed on) and
// estimates rcond = 1 / (|A|_1 |A^-1|_1), between 0 and 1; 0 when A is zero
// or U has a zero diagonal element that the estimate meets. z (1:n) is work
// space; on return |z| sums to 1 and approximates a null vector of a nearly
// singular A.
void dgeco(FView<double, 2> a, int n, FView<int, 1> ipvt, double& rcond, FView<double, 1> z);

// Solves with the factors of dgefa or dgeco: A x = b for job 0, A^T x = b
// otherwise; b (1:n) is overwritten with x. The diagonal of U is not tested.
void dgesl(FView<const double, 2> a, int n, FView<const int, 1> ipvt, FView<double, 1> b, int job);

void sgefa(FView<double, 2> a, int n, FView<int, 1> ipvt, int& info);
void sgeco(FView<double, 2> a, int n, FView<int, 1> ipvt, double& rcond, FView<double, 1> z);
void sgesl(FView<const double, 2> a, int n, FView<const int, 1> ipvt, FView<double, 1> b, int job);

// Bytes of an n x n matrix of 64-bit reals, saturated at the largest
// 64-bit value where 8 n^2 would overflow.
std::uint64_t dense_matrix_bytes(std::int64_t n);

// Allocates an n x n matrix (1:n, 1:n) of zeros for a direct solve, after
// checking that it fits in this machine's memory: a matrix that would not
// ends the run on every process that asks ("ERROR in <routine>: ...",
// giving its order and size in bytes) before anything is allocated.
FArray<double, 2> allocate_dense_matrix(std::int64_t n, const char* routine);

}  // namespace orv
