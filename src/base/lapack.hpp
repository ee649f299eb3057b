// The LAPACK routines the system calls (Fortran calling convention: every
// argument by address, matrices column by column).
#pragma once

extern "C" {
// Eigenvalues (wr + i wi) and optionally left and right eigenvectors of a
// general n x n matrix a, which is overwritten.
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr, double* wi,
            double* vl, const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork, int* info);
}
