// Speed of the plateness ranking: the tournament-tree form of the selection
// against the quadratic selection it reproduces, on surfaces of n cells
// whose rates take few distinct values (many ties) and on surfaces of
// distinct rates; one process. Prints the time of each form, their ratio,
// and whether the two orders agree; run as `plateness_bench [largest n]`.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "diagnostics/plateness.hpp"

using namespace orv;

namespace {

void quadratic_selection(std::vector<surface_rate>& l) {
  const std::size_t n = l.size();
  for (std::size_t ic = 0; ic < n; ++ic) {
    std::size_t best = ic;
    double bestval = 0;
    for (std::size_t i = ic; i < n; ++i)
      if (l[i].rate > bestval) {
        bestval = l[i].rate;
        best = i;
      }
    std::swap(l[ic], l[best]);
  }
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int largest = argc > 1 ? std::atoi(argv[1]) : 65536;
  std::mt19937 gen(11);
  console::line(console::each_always, "cells, rates, tree (s), selection (s), selection/tree, same order:");
  for (int n = 1024; n <= largest; n *= 4)
    for (int distinct : {8, 0}) {
      std::uniform_int_distribution<int> level(0, distinct > 0 ? distinct - 1 : 1 << 30);
      std::vector<surface_rate> l(n);
      for (surface_rate& e : l) e = {static_cast<double>(level(gen)), 1.0 + (level(gen) % 5)};
      std::vector<surface_rate> a = l, b = l;
      const double tt = seconds([&] { select_by_rate(a); });
      const double ts = seconds([&] { quadratic_selection(b); });
      bool same = true;
      for (int i = 0; i < n; ++i) same = same && a[i].rate == b[i].rate && a[i].area == b[i].area;
      console::line(console::each_always, n, distinct > 0 ? "8 values" : "distinct", tt, ts, ts / tt,
                    same ? "yes" : "NO");
    }
  return 0;
}
