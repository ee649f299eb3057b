// Start and end of message passing, and the entry points of the optional
// parallel sparse-solver library, which this system is built without: the
// parallel entry points do nothing, the serial ones stop the run.
#pragma once

#include <span>

#include "state/geominfo.hpp"

namespace orv {

// First call of every program: starts the message layer.
void initialize();
// Last call of every program: ends the message layer.
void finalize();

// No effect.
void simplepetsc_create_everything_parallel(int n, int nnodestot, int ny, int nz);
void simplepetsc_create_everything_parallelt(int n, int nnodestot, bool extraline, int nytot, int ny, int nz,
                                             const geominfo& g);
void simplepetsc_insert_value_parallel(double v, int jg, int ll);
void simplepetsc_insert_value_parallelt(double v, int jg, int ll);
void simplepetsc_solve_parallel(std::span<double> rhs, const geominfo& g, int nx, int ny, int nz, int istart);
void simplepetsc_solve_parallelt(std::span<double> rhs, const geominfo& g, int nx, int ny, int nz, int istartt,
                                 bool extraline);
void simplepetsc_destroy_everythingt();

// End the run: the library is absent.
[[noreturn]] void simplepetsc_create_everything(int n, const int* nnz);
[[noreturn]] void simplepetsc_destroy_everything();
[[noreturn]] void simplepetsc_insert_fullrow(int irow, std::span<const double> values);
[[noreturn]] void simplepetsc_insert_compactrow(int irow, int ncols, std::span<const int> icol,
                                                std::span<const double> values);
[[noreturn]] void simplepetsc_solve(std::span<double> rhs);

}  // namespace orv
