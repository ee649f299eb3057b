/*
 * Formats numbers as fixed-width text, searches strided tables, draws random numbers, evaluates
 * guarded functions and prints diagnostics. The pieces are independent of one another: the two
 * cnum functions share one padding routine, and RankRandom alone keeps state between calls, so the
 * order of its draws matters. The matrix and field printers write through the console layer, and
 * disp_field also needs every process to take part.
 */
#include "parallel/utilities.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"

namespace orv {
namespace {

// n in `width` characters: its digits right-aligned, zeros before them. The
// digit field is as wide as n needs, at most `width`; a number that does not
// fit it (a negative one, or one with more than `width` digits) shows as
// asterisks.
std::string zero_padded(int n, int width) {
  int field = 1;
  // For n = 42 and width 5 the limit passes 9 and stops at 99, giving a field of 2 and three
  // leading zeros.
  for (long long limit = 9; field < width && n > limit; limit = 10 * limit + 9) ++field;
  std::string digits = fformat("(i" + std::to_string(field) + ")", n);
  digits.pop_back();  // the record's newline
  return std::string(static_cast<std::size_t>(width - field), '0') + digits;
}

// C++ streams and C stdio may buffer separately, so both are emptied.
void flush_stdout() {
  std::cout.flush();
  std::fflush(stdout);
}

}  // namespace

std::string cnum(int n) { return zero_padded(n, 5); }

std::string cnum7(int n) { return zero_padded(n, 7); }

int iclosest(double a, int n, const double* b, int inc) {
  if (n <= 1) return 0;
  int result = 0;
  double d = std::fabs(a - b[0]);
  for (int i = 1; i < n; ++i) {
    // The index is widened before the multiplication so that a long stride cannot overflow int.
    const double di = std::fabs(a - b[static_cast<std::ptrdiff_t>(i) * inc]);
    if (di < d) {
      result = i;
      d = di;
    }
  }
  return result;
}

int justbelow(double a, int n, const double* b, int inc) {
  if (n <= 0 || a <= b[0]) return 0;
  int result = 0;
  for (int i = 1; i < n; ++i) {
    // In the table 0, 1, 2, 3 the value 2 gives index 1, because equality stops the search. The
    // negated test also stops on NaN.
    if (!(a > b[static_cast<std::ptrdiff_t>(i) * inc])) break;
    result = i;
  }
  return result;
}

RankRandom::RankRandom() {
  // Seed words 31768 + 2r + (k - 1), k = 1..s, with r the world rank: every
  // process draws its own reproducible sequence.
  constexpr int seed_words = 8;
  // Rank 0 starts its words at 31768 and rank 1 at 31770, so the lists of two ranks overlap but
  // differ in each position.
  const int r = mynode_global();
  std::vector<std::uint32_t> seed(seed_words);
  for (int k = 1; k <= seed_words; ++k) seed[k - 1] = static_cast<std::uint32_t>(31768 + 2 * r + (k - 1));
  std::seed_seq seq(seed.begin(), seed.end());
  generator_.seed(seq);
}

double RankRandom::uniform() {
  // 53 random bits: exactly representable, always below 1.
  return static_cast<double>(generator_() >> 11) * 0x1.0p-53;
}

double RankRandom::range(double low, double high) { return low + (high - low) * uniform(); }

double erfnr(double x) {
  // Evaluates the complementary function at |x|, then uses the odd symmetry of erf for negative x.
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double e =
      t * (1.00002368 +
           t * (0.37409196 +
                t * (0.09678418 +
                     t * (-0.18628806 +
                          t * (0.27886807 + t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277))))))));
  const double c = t * std::exp(e - z * z - 1.26551223);
  return x >= 0.0 ? 1.0 - c : -(1.0 - c);
}

double uexp(double a) { return a < -80.0 ? 0.0 : std::exp(a); }

double expsafe(double x) {
  // Each cut-off is the logarithm of the bound returned there, so the result does not jump.
  if (std::isnan(x) || x <= -706.09383343927) return 2.2250738585072413e-307;
  if (x > 707.4801278003899) return 1.7976931348622903e307;
  return std::exp(x);
}

void check_matrix(const FView<double, 2>& m, int n) {
  auto is_zero = [](double v) { return v == 0.0; };  // NaN counts as non-zero
  for (int i = 1; i <= n; ++i) {
    bool empty = true;
    // The scan of a row ends at its first non-zero entry.
    for (int j = 1; j <= n && empty; ++j) empty = is_zero(m(i, j));
    if (empty) console::line(console::each_always, "ERROR: zero row", i);
  }
  for (int j = 1; j <= n; ++j) {
    bool empty = true;
    for (int i = 1; i <= n && empty; ++i) empty = is_zero(m(i, j));
    if (empty) console::line(console::each_always, "ERROR: zero column", j);
  }
  console::line(console::each_always, "finished checking matrix for zeros");
}

void disp_field(FView<const double, 5> f, const geominfo& g, int nc) {
  check_layout(f, multi_layout(g, nc), "disp_field");
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  flush_stdout();
  gsyncs_start();
  if (g.nnodes > 1) console::line(console::each_always, "NODE", g.me);
  FmtItems line;
  for (int b = 1; b <= nb; ++b)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) {
          line.clear();
          line.add(i).add(j).add(k).add(b);
          for (int c = 1; c <= nc; ++c) line.add(f(i, j, k, b, c));
          console::line(console::each_always, line);
        }
  // Flushing before the turn ends keeps this process's lines ahead of those of the next rank.
  flush_stdout();
  gsyncs_end();
}

}  // namespace orv
