// Small stateless numeric and string helpers shared by every subsystem:
// zero-padded frame numbers for file names, searches in tabulated profiles,
// a rank-seeded random stream, an error-function approximation, guarded
// exponentials and a check of a dense matrix for empty rows and columns.
#pragma once

#include <random>
#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// n as a zero-padded 5-digit decimal ("00042"); a value that does not fit
// its field (n >= 100000, or negative) fills the field with asterisks.
std::string cnum(int n);
// The same with 7 digits.
std::string cnum7(int n);

// Index i in 0..n-1 of the element b[i*inc] nearest to a (ties keep the
// lower index; a NaN distance never wins). 0 when n <= 1.
int iclosest(double a, int n, const double* b, int inc);

// Index of the interval of the ascending table b[0], b[inc], ... that
// contains a: 0 when n <= 0 or a <= b[0], otherwise the largest
// i <= n-1 with a > b[k*inc] for every k = 1..i.
int justbelow(double a, int n, const double* b, int inc);

// A random stream of this process, seeded reproducibly from its world rank
// (64-bit Mersenne twister): two streams made on one process draw the same
// sequence. Its draws depend on the process layout; draws that must not
// come from the keyed streams of cell_random.hpp.
class RankRandom {
 public:
  RankRandom();
  // Uniform draw in [0, 1).
  double uniform();
  // low + (high - low) * u with u uniform in [0, 1).
  double range(double low, double high);

 private:
  std::mt19937_64 generator_;
};

// The error function, rational approximation (fractional error < 1.2e-7).
double erfnr(double x);
// exp(a), or 0 when a < -80.
double uexp(double a);
// exp(x) clamped to the range that stays a tenth away from overflow and
// ten times above the smallest normal number; NaN gives the lower bound.
double expsafe(double x);

// Prints "ERROR: zero row" / "ERROR: zero column" lines for every row and
// column of the n x n matrix m (indices 1..n) whose entries are all exactly
// zero, then "finished checking matrix for zeros". Prints on the calling
// process.
void check_matrix(const FView<double, 2>& m, int n);

// Prints every value of a field, process by process in rank order (a
// debugging aid): with several processes on the level a line "NODE" and the
// rank in the level first, then for every block, z, y and x (ghosts
// included) one line with x, y, z, the block and the nc components. `a`
// has the multi-component layout of g with nc components (other bounds end
// the run). Collective over all processes.
void disp_field(FView<const double, 5> a, const geominfo& g, int nc);

}  // namespace orv
